// The settings dialog in a real browser: the sync connection form against the
// real keyring and database, the colour schemes and the text size.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { SCHEME_IDS, schemeProperties } from "../../ui/views/theme/schemes";
import { openApp, waitForReady, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function openSettings(page: Page) {
  await page.getByRole("button", { name: "Settings" }).click();
  const dialog = page.getByRole("dialog", { name: "Settings" });
  await dialog.waitFor();
  return dialog;
}

const rootProperty = (page: Page, name: string) =>
  page.evaluate((property) => document.documentElement.style.getPropertyValue(property), name);

describe("sync connection", () => {
  it("checks the URL, saves the URL and token, and removes the token", async () => {
    app = await openApp();
    const { page, host } = app;
    const dialog = await openSettings(page);
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Close settings",
    );
    const url = dialog.getByLabel("Server URL");
    const token = dialog.locator('input[type="password"]');
    const message = dialog.locator(".settings-message");
    const save = dialog.getByRole("button", { name: "Save", exact: true });

    for (const [input, text] of [
      ["ftp://somewhere", /^Enter the full server URL/],
      ["http://example.com", /^Use an https:\/\/ URL \(http is only allowed for localhost\)$/],
      ["http://127.0.0.1:9/", /^Enter the access token\.$/],
    ] as const) {
      await url.fill(input);
      await save.click();
      await expect.poll(() => message.textContent()).toMatch(text);
    }

    await token.fill("  abc  ");
    await save.click();
    await expect.poll(() => message.textContent()).toBe("Saved.");
    expect(await url.inputValue()).toBe("http://127.0.0.1:9");
    expect(await token.inputValue()).toBe("");
    expect(await dialog.getByText("Token: saved (3 characters)").count()).toBe(1);
    expect(await host.bridge.invoke("get_token")).toBe("abc");
    expect(
      await host.bridge.invoke("db_first", {
        sql: "SELECT value FROM meta WHERE key = 'serverUrl'",
        params: [],
      }),
    ).toEqual({ value: "http://127.0.0.1:9" });
    // Saving syncs at once; nothing listens there, and the user reads why in plain words.
    await expect
      .poll(() => page.locator(".toast").textContent())
      .toContain("Can't reach the sync server at 127.0.0.1:9");
    expect(await token.getAttribute("placeholder")).toBe("Leave empty to keep the saved token");

    await dialog.getByRole("button", { name: "Remove token" }).click();
    await dialog.getByText("Token: not set").waitFor();
    expect(await host.bridge.invoke("get_token")).toBeNull();
    expect(await dialog.getByRole("button", { name: "Remove token" }).count()).toBe(0);
  });

  it("keeps a URL typed while the keyring is still answering", async () => {
    app = await openApp({ memoryTokens: true });
    const { page } = app;
    // A keyring slow to answer, as a real one can be.
    let answer!: () => void;
    const answered = new Promise<void>((done) => (answer = done));
    await page.route("**/__tallyfern_relay/host", async (route) => {
      if (route.request().postData()?.includes('"get_token"')) await answered;
      await route.continue();
    });
    const dialog = await openSettings(page);
    const url = dialog.getByLabel("Server URL");
    await url.fill("http://127.0.0.1:9");
    answer();
    await dialog.getByText("Token: not set").waitFor();
    expect(await url.inputValue()).toBe("http://127.0.0.1:9");
  });

  it("asks before a full resync, Escape closes the dialog, and the focus goes back", async () => {
    app = await openApp();
    const { page } = app;
    const dialog = await openSettings(page);
    await dialog.getByRole("button", { name: "Full resync" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Full resync" });
    expect(await confirm.textContent()).toContain(
      "send every change on this computer to the server again and download everything again?",
    );
    await confirm.getByRole("button", { name: "Cancel" }).click();
    await confirm.waitFor({ state: "detached" });
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? "");
    // Each closing gives the focus back to the button that opened it.
    expect(await focused()).toBe("Full resync");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    expect(await focused()).toBe("Settings");
  });
});

describe("themes", () => {
  it("sets each scheme's properties in light and dark, and ember removes them", async () => {
    app = await openApp();
    const { page } = app;
    const dialog = await openSettings(page);
    await dialog.getByRole("button", { name: "Theme" }).click();
    for (const appearance of ["light", "dark"] as const) {
      await dialog.getByRole("radio", { name: appearance === "light" ? "Light" : "Dark" }).click();
      expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(appearance);
      for (const scheme of SCHEME_IDS) {
        await dialog.getByRole("radio", { name: new RegExp(`^${scheme}:`, "i") }).click();
        const expected = schemeProperties(scheme, appearance);
        for (const name of ["--bg", "--accent", "--btn-fill", "--focus"]) {
          const value = expected.find(([property]) => property === name)?.[1] ?? "";
          expect(await rootProperty(page, name)).toBe(value);
        }
      }
    }
    await dialog.getByRole("button", { name: "Reset to default" }).click();
    expect(await page.evaluate(() => document.documentElement.hasAttribute("data-theme"))).toBe(
      false,
    );
    expect(await rootProperty(page, "--accent")).toBe("");
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.scheme"))).toBe("ember");
  });

  it("moves through the cards with the arrow keys, wrapping at the ends", async () => {
    app = await openApp();
    const { page } = app;
    const dialog = await openSettings(page);
    await dialog.getByRole("button", { name: "Theme" }).click();
    await dialog.getByRole("radio", { name: /^Ember:/ }).focus();
    await page.keyboard.press("ArrowLeft");
    const checked = dialog.locator('.scheme-cards [aria-checked="true"]');
    expect(await checked.getAttribute("aria-label")).toMatch(/^Rose:/);
    await page.keyboard.press("Home");
    expect(await checked.getAttribute("aria-label")).toMatch(/^Ember:/);
  });
});

describe("Tab in the dialog", () => {
  it.each([
    // section, the checked radio that ends it
    ["Theme", /^Ember:/],
    ["Font size", /^Medium/],
  ])("wraps from the last stop of %s to the first and back", async (section, lastStop) => {
    app = await openApp();
    const { page } = app;
    const dialog = await openSettings(page);
    await dialog.getByRole("button", { name: section, exact: true }).click();
    const focused = () =>
      page.evaluate(() => {
        const active = document.activeElement;
        const inDialog = active?.closest('[role="dialog"]') !== null;
        return `${inDialog ? "" : "outside: "}${active?.getAttribute("aria-label") ?? active?.textContent}`;
      });
    await dialog.getByRole("radio", { name: lastStop }).focus();
    await page.keyboard.press("Tab");
    expect(await focused()).toBe("Sync");
    await page.keyboard.press("Shift+Tab");
    expect(await focused()).toMatch(lastStop);
  });
});

describe("text size", () => {
  const zoom = (page: Page) =>
    page.evaluate(() => document.documentElement.style.getPropertyValue("zoom"));

  it("zooms in steps, stops at the ends, and keeps the choice across a reload", async () => {
    app = await openApp();
    const { page } = app;
    const dialog = await openSettings(page);
    await dialog.getByRole("button", { name: "Font size" }).click();
    await dialog.getByRole("radio", { name: /Large/ }).first().click();
    await dialog.getByText("Large, 112%.").waitFor();
    expect(await zoom(page)).toBe("1.12");

    // The shortcuts work with the dialog open and stop at the largest step.
    await page.keyboard.press("Control+=");
    await page.keyboard.press("Control+=");
    await dialog.getByText("Extra large, 125%.").waitFor();
    expect(await zoom(page)).toBe("1.25");

    await page.reload();
    await waitForReady(page);
    expect(await zoom(page)).toBe("1.25");
    await page.keyboard.press("Control+0");
    await expect.poll(() => zoom(page)).toBe("");
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.text-size"))).toBe("md");
  });
});

// One task per submit however fast the submits come, and panels that stay inside
// the window: the sidebar after a cancelled drag, the date picker as it grows.
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";

let app: AppPage | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

const titles = (page: Page) => page.locator("li.task .task-title").allTextContents();
const inputEmpty = (page: Page, selector: string) =>
  page.waitForFunction(
    (s) => (document.querySelector(s) as HTMLInputElement | null)?.value === "",
    selector,
  );

/** Adds a last task through the card and waits for its row: anything still on its way lands first. */
async function settle(page: Page) {
  const input = page.getByRole("textbox", { name: "Task name" });
  await input.fill("marker");
  await input.press("Enter");
  await page.locator("li.task", { hasText: "marker" }).waitFor();
}

describe("one task per submit", () => {
  it("in the quick-add card: Enter twice, and two submits in one turn", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    const input = page.getByRole("textbox", { name: "Task name" });

    await input.fill("pressed twice");
    await input.press("Enter");
    await input.press("Enter");
    await inputEmpty(page, ".qa-input");

    await input.fill("submitted twice");
    await input.evaluate((element: HTMLInputElement) => {
      element.form!.requestSubmit();
      element.form!.requestSubmit();
    });
    await inputEmpty(page, ".qa-input");

    await settle(page);
    expect((await titles(page)).sort()).toEqual(["marker", "pressed twice", "submitted twice"]);
  });

  it("in a section's add field: two Enters in one turn", async () => {
    app = await openApp({
      seed: {
        projects: [{ id: "work", name: "Work" }],
        sections: [{ id: "s1", name: "Soon", projectId: "work" }],
      },
    });
    const { page } = app;
    await page.locator(".project-main", { hasText: "Work" }).click();
    await page
      .getByRole("region", { name: "Soon" })
      .getByRole("button", { name: "Add task" })
      .click();
    const field = page.getByRole("textbox", { name: "Add task to Soon" });
    await field.fill("only once");
    await field.evaluate((element) => {
      for (let i = 0; i < 2; i++) {
        element.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
      }
    });
    await inputEmpty(page, ".inline-add");

    await settle(page);
    expect((await titles(page)).sort()).toEqual(["marker", "only once"]);
  });
});

describe("lines typed one after another", () => {
  it("each Enter takes its own line, however soon the next is typed", async () => {
    app = await openApp({
      seed: {
        projects: [{ id: "work", name: "Work" }],
        sections: [{ id: "s1", name: "Soon", projectId: "work" }],
      },
    });
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.getByRole("textbox", { name: "Task name" }).focus();
    // No wait between lines: the next is typed while the last is still being added.
    for (const line of ["call mom in 3 days", "buy milk p2", "water plants"]) {
      await page.keyboard.type(line);
      await page.keyboard.press("Enter");
    }
    await settle(page);
    expect((await titles(page)).sort()).toEqual(["buy milk", "call mom", "marker", "water plants"]);

    await page.locator(".project-main", { hasText: "Work" }).click();
    await page
      .getByRole("region", { name: "Soon" })
      .getByRole("button", { name: "Add task" })
      .click();
    await page.getByRole("textbox", { name: "Add task to Soon" }).waitFor();
    for (const line of ["first", "second"]) {
      await page.keyboard.type(line);
      await page.keyboard.press("Enter");
    }
    await page.locator("li.task", { hasText: "second" }).waitFor();
    expect(
      await page.getByRole("region", { name: "Soon" }).locator(".task-title").allTextContents(),
    ).toEqual(["first", "second"]);
  });

  it("a line the store could not add comes back as typed", async () => {
    app = await openApp();
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    // Every write of this one line fails, as a full disk would.
    await page.route("**/__tallyfern_relay/host", (route) =>
      route.request().postData()?.includes("cannot be stored")
        ? route.fulfill({ contentType: "application/json", body: '{"err":"disk I/O error"}' })
        : route.continue(),
    );
    const input = page.getByRole("textbox", { name: "Task name" });
    await input.fill("cannot be stored p1");
    await input.press("Enter");
    await page.waitForFunction(
      () => document.querySelector<HTMLInputElement>(".qa-input")?.value === "cannot be stored p1",
    );
    expect(await titles(page)).toEqual([]);
  });
});

describe("the sidebar after a cancelled drag", () => {
  const width = (page: Page) =>
    page.locator(".sidebar").evaluate((element) => element.getBoundingClientRect().width);

  it("follows the window again", async () => {
    app = await openApp({ storage: { "tallyfern.sidebar-width": "300" } });
    const { page } = app;
    const handle = page.getByRole("separator", { name: "Resize sidebar" });
    const box = (await handle.boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + 300;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 60, y, { steps: 4 });
    await page.keyboard.press("Escape");
    await page.mouse.up();
    expect(await width(page)).toBe(300);

    await page.setViewportSize({ width: 400, height: 700 });
    await page.waitForFunction(
      () => document.querySelector(".sidebar")!.getBoundingClientRect().width === 220,
    );
    await page.setViewportSize({ width: 1000, height: 700 });
    await page.waitForFunction(
      () => document.querySelector(".sidebar")!.getBoundingClientRect().width === 300,
    );
    expect(await page.evaluate(() => localStorage.getItem("tallyfern.sidebar-width"))).toBe("300");
  });
});

describe("the date picker as its content grows", () => {
  it("stays inside the window with Done in reach after Add time", async () => {
    app = await openApp({ width: 1000, height: 600 });
    const { page } = app;
    await page.getByRole("button", { name: "Inbox" }).click();
    await page.getByRole("button", { name: "Choose due date" }).click();
    const panel = page.getByRole("dialog", { name: "Choose due date" });
    await panel.waitFor();
    await panel.getByRole("button", { name: "Add time" }).click();
    await panel.getByText("End time").waitFor();

    // Placed again within a frame or two of growing.
    await page.waitForFunction(() => {
      const box = document.querySelector(".date-picker")!.getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    });
    const done = panel.getByRole("button", { name: "Done" });
    await done.scrollIntoViewIfNeeded();
    const doneBox = (await done.boundingBox())!;
    expect(doneBox.y + doneBox.height).toBeLessThanOrEqual(600);
    await done.click();
    await panel.waitFor({ state: "detached" });
  });
});

// What the user reads about sync, set up through the settings form against the real
// sync server: a wrong token, the server going away and coming back, "Sync now".
import type { Page } from "playwright-core";
import { afterEach, expect, it } from "vitest";
import { openApp, type AppPage } from "../support/browser";
import { startSyncServer, type SyncServer } from "../support/syncServer";

let app: AppPage | undefined;
let server: SyncServer | undefined;
afterEach(async () => {
  await app?.close();
  await server?.close();
  app = server = undefined;
});

const toastText = async (page: Page) =>
  (await page.locator(".toast-text").allTextContents()).join("");

it("tells a wrong token, a server gone and back, and clears once a sync goes through", async () => {
  server = await startSyncServer();
  app = await openApp({ memoryTokens: true });
  const { page } = app;
  const host = new URL(server.url).host;

  await page.getByRole("button", { name: "Sync now" }).click();
  await expect
    .poll(() => toastText(page))
    .toBe("Set the server URL and token in Settings to sync.");

  await page.getByRole("button", { name: "Settings" }).click();
  const dialog = page.getByRole("dialog", { name: "Settings" });
  await dialog.getByLabel("Server URL").fill(` ${server.url}/ `);
  await dialog.locator('input[type="password"]').fill("not-the-token");
  await dialog.getByRole("button", { name: "Save", exact: true }).click();
  await expect.poll(() => toastText(page)).toBe("Sync rejected by server: unauthorized");
  expect(await dialog.getByLabel("Server URL").inputValue()).toBe(server.url);

  await dialog.locator('input[type="password"]').fill(server.token);
  await dialog.getByRole("button", { name: "Save", exact: true }).click();
  await expect.poll(() => toastText(page)).toBe("");
  await dialog.getByText("Synced just now").waitFor();
  await page.keyboard.press("Escape");

  await server.stop();
  const sidebarSync = page.getByRole("button", { name: "Sync now" });
  await sidebarSync.click();
  await expect.poll(() => toastText(page)).toBe(`Can't reach the sync server at ${host}`);
  await expect.poll(() => sidebarSync.isEnabled()).toBe(true);

  await server.restart();
  await sidebarSync.click();
  await expect.poll(() => toastText(page)).toBe("");
});

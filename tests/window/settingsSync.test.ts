// Two app windows, each connected to the real sync server through its own
// settings form only: a task typed on one shows up on the other.
import { afterAll, beforeAll, expect, it } from "vitest";
import { startSyncServer, type SyncServer } from "../support/syncServer";
import { startReadyApp, type AppSession } from "./appDriver";

let server: SyncServer;
const apps: AppSession[] = [];

beforeAll(async () => {
  server = await startSyncServer();
  for (let i = 0; i < 2; i++) {
    apps.push(await startReadyApp());
  }
});

afterAll(async () => {
  for (const app of apps) await app.close();
  await server?.close();
});

/** Fills the settings form as a user does, saves, syncs, and closes the dialog. */
async function connect({ browser }: AppSession, token: string): Promise<void> {
  await browser.$("button.footer-button*=Settings").click();
  const form = browser.$(".settings-section form");
  await form.waitForExist();
  const [url, secret] = await form.$$("input.text-input");
  await url.setValue(server.url);
  await secret.setValue(token);
  await form.$("button=Save").click();
  await browser.waitUntil(async () => (await browser.$(".settings-message").getText()) !== "", {
    timeoutMsg: "no answer from Save",
  });
  expect(await browser.$(".settings-message.error").isExisting()).toBe(false);
  await browser.$(".settings-section").$("button=Sync now").click();
  await browser.waitUntil(
    async () =>
      /^Synced/.test(
        await browser.$(".settings-actions span.settings-text[role='status']").getText(),
      ),
    { timeout: 20000, timeoutMsg: "the sync did not succeed" },
  );
  await browser.keys("Escape");
}

it("syncs two windows set up through their settings", { timeout: 120_000 }, async () => {
  const [first, second] = apps;
  await first.browser.$("nav.nav-group").$("button*=Inbox").click();
  await first.browser.keys("q");
  const input = first.browser.$(".qa-input");
  await input.waitForExist();
  await input.setValue("renew the passport p2");
  await first.browser.keys("Enter");
  await first.browser.waitUntil(async () => (await input.getValue()) === "");
  await first.browser.keys("Escape");

  await connect(first, server.token);
  await connect(second, server.newToken());

  await second.browser.$("nav.nav-group").$("button*=Inbox").click();
  await second.browser.$("li.task").waitForExist({ timeout: 10000 });
  const titles = await second.browser.$$("li.task .task-title").map((title) => title.getText());
  expect(titles).toEqual(["renew the passport"]);
});

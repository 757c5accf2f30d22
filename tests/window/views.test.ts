// The key flows in the real app window: tasks typed in plain words, one
// completed from the keyboard, and the changes found in tallyfern.db.
import { mkdirSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { storedState, withDatabase } from "../support/storedState";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;

beforeAll(async () => {
  session = await startReadyApp();
});

afterAll(async () => {
  await session?.close();
});

async function selectedTitle(): Promise<string> {
  return session.browser.$("li.task.selected .task-title").getText();
}

describe("the app window", () => {
  it("adds tasks typed in plain words and completes one from the keyboard", async () => {
    const { browser } = session;
    // The app opens on Today, whose q opens its own add popover.
    await browser.$("button.nav-item*=Inbox").click();
    await browser.keys("q");
    const input = browser.$(".qa-input");
    await input.waitForExist();
    await browser.waitUntil(
      async () => (await browser.execute(() => document.activeElement?.className)) === "qa-input",
    );

    for (const line of ["call mom in 3 days 5pm p1", "buy milk tomorrow", "water the plants"]) {
      await input.setValue(line);
      await browser.keys("Enter");
      await browser.waitUntil(async () => (await input.getValue()) === "");
    }
    await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());
    expect(await browser.$$("li.task").length).toBe(3);

    // Inbox order: due tasks by date, then the rest.
    const titles = await browser.$$("li.task .task-title").map((title) => title.getText());
    expect(titles).toEqual(["buy milk", "call mom", "water the plants"]);
    // The highlight stayed on the first task typed as others came in above it.
    expect(await selectedTitle()).toBe("call mom");
    await browser.keys("k");
    expect(await selectedTitle()).toBe("buy milk");
    await browser.keys("j");
    await browser.keys("j");
    await browser.keys("k");
    expect(await selectedTitle()).toBe("call mom");
    await browser.keys("x");
    await browser.$("li.task.done").waitForExist();
    expect(await browser.$("li.task.done .task-title").getText()).toBe("call mom");

    // Two animation frames, so the screenshot is not one frame behind.
    await browser.executeAsync((done: () => void) =>
      requestAnimationFrame(() => requestAnimationFrame(() => done())),
    );
    mkdirSync("artifacts", { recursive: true });
    await browser.saveScreenshot("artifacts/window-inbox.png");
  });

  it("has written the tasks and the completion to tallyfern.db", async () => {
    const state = await withDatabase(session.dbPath, storedState);
    const tasks = [...state.tasks.values()];
    expect(tasks.map((task) => task.title).sort()).toEqual([
      "buy milk",
      "call mom",
      "water the plants",
    ]);
    const call = tasks.find((task) => task.title === "call mom")!;
    expect(call.priority).toBe(1);
    expect(call.due?.time).toBe("17:00");
    expect(call.completedAt).not.toBeNull();
    expect(tasks.filter((task) => task.completedAt !== null)).toHaveLength(1);
    expect(tasks.every((task) => task.projectId === null)).toBe(true);
  });

  it("lets the page reach nothing but its own assets and the host's channel", async () => {
    const outcome = await session.browser.executeAsync((done: (result: string[]) => void) => {
      const violations: string[] = [];
      document.addEventListener("securitypolicyviolation", (event) =>
        violations.push(event.effectiveDirective),
      );
      const image = new Image();
      image.src = "data:image/png;base64,iVBORw0KGgo=";
      fetch("http://127.0.0.1:9/")
        .catch(() => undefined)
        .then(() => setTimeout(() => done(violations), 200));
    });
    expect(outcome).toEqual(expect.arrayContaining(["connect-src", "img-src"]));
  });
});

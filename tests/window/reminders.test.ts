// A timed task falls due while the window is hidden: its reminder reaches the
// session bus once, and showing the window again does not repeat it.
// Needs a session bus (scripts/with-keyring.sh gives one), dunst and xdotool.
import { execFileSync, spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;
let dunst: ChildProcess | undefined;
let monitor: ChildProcess;
let dunstHome: string;
let busLog = "";

function notificationServerUp(): boolean {
  const reply = spawnSync("dbus-send", [
    "--session",
    "--print-reply",
    "--dest=org.freedesktop.DBus",
    "/org/freedesktop/DBus",
    "org.freedesktop.DBus.NameHasOwner",
    "string:org.freedesktop.Notifications",
  ]);
  return reply.stdout?.toString().includes("boolean true") ?? false;
}

async function waitFor(condition: () => boolean, ms: number, what: string): Promise<void> {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

/** The Notify calls seen on the bus, each as the text of its message. */
function notifyCalls(): string[] {
  return busLog
    .split(/\n(?=method call|signal|method return|error)/)
    .filter((m) => /member=Notify\b/.test(m));
}

beforeAll(async () => {
  if (!notificationServerUp()) {
    // dunst keeps its history and config in HOME; give it one of its own.
    dunstHome = mkdtempSync(join(tmpdir(), "tallyfern-dunst-"));
    dunst = spawn("dunst", [], { stdio: "ignore", env: { ...process.env, HOME: dunstHome } });
    await waitFor(notificationServerUp, 10000, "dunst on the session bus");
  }
  monitor = spawn("dbus-monitor", ["--session", "interface='org.freedesktop.Notifications'"]);
  monitor.stdout?.on("data", (chunk: Buffer) => (busLog += chunk.toString()));
  session = await startReadyApp();
});

afterAll(async () => {
  await session?.close();
  monitor?.kill();
  dunst?.kill();
  if (dunstHome) rmSync(dunstHome, { recursive: true, force: true });
});

/** The quick-add words for the next whole minute that leaves time to add the task. */
function nextMinuteWords(): string {
  const at = new Date(Date.now() + 15_000);
  at.setSeconds(0, 0);
  at.setMinutes(at.getMinutes() + 1);
  const day = at.getDate() === new Date().getDate() ? "today" : "tomorrow";
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day} ${pad(at.getHours())}:${pad(at.getMinutes())}`;
}

function appWindows(): string[] {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Tallyfern$"]);
  return found.stdout.toString().split("\n").filter(Boolean);
}

it("shows a due reminder once, with the window hidden", { timeout: 150_000 }, async () => {
  const { browser } = session;
  await browser.$("nav.nav-group").$("button*=Inbox").click();
  await browser.keys("q");
  const input = browser.$(".qa-input");
  await input.waitForExist();
  await input.setValue(`water the plants ${nextMinuteWords()}`);
  await browser.keys("Enter");
  await browser.waitUntil(async () => (await input.getValue()) === "");
  await browser.keys("Escape");

  const windows = appWindows();
  expect(windows.length).toBeGreaterThan(0);
  for (const id of windows) execFileSync("xdotool", ["windowunmap", id]);

  await waitFor(() => notifyCalls().length > 0, 90_000, "the reminder on the bus");
  const [call] = notifyCalls();
  expect(call).toContain('string "Tallyfern"');
  expect(call).toContain('string "water the plants"');

  // Back on screen, the focus and visibility re-checks must not show it again.
  for (const id of windows) execFileSync("xdotool", ["windowmap", id]);
  await browser.execute(() => window.dispatchEvent(new Event("focus")));
  await new Promise((r) => setTimeout(r, 3000));
  expect(notifyCalls()).toHaveLength(1);
});

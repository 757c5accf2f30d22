// A link or an .html file dropped onto the window never replaces the app's page: the
// shipped app (no automation) in a real window, real X input dragging from a small
// window of another program, as a user drags from a file manager or a browser.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { appPath } from "./appDriver";
import { attackPage, startAttackServer, tableNames, type AttackServer } from "./hostilePages";

let dir: string;
let dbPath: string;
let app: ChildProcess;
let web: AttackServer;
let dragSource: string;

const tables = () => tableNames(dbPath);
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Drags `uri` from a window at the bottom left onto the middle of the app's task list. */
async function drop(uri: string): Promise<void> {
  const source = spawn(dragSource, ["40", "720", uri], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    await new Promise<void>((done, fail) => {
      source.stdout?.once("data", () => done());
      source.once("exit", () => fail(new Error("the drag source did not start")));
    });
    await pause(500);
    const xdotool = (...args: string[]) => execFileSync("xdotool", args);
    xdotool("mousemove", "100", "750");
    xdotool("mousedown", "1");
    for (let step = 1; step <= 12; step++) {
      xdotool("mousemove", String(100 + step * 40), String(750 - step * 40));
      await pause(40);
    }
    await pause(300);
    xdotool("mouseup", "1");
    await pause(1500);
  } finally {
    source.kill();
  }
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "tallyfern-drops-"));
  writeFileSync(join(dir, "dropped.html"), attackPage("from_file"));
  mkdirSync(join(dir, "tools"));
  dragSource = join(dir, "tools", "drag_source");
  const gtk = execFileSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0"], { encoding: "utf8" });
  execFileSync("sh", ["-c", `gcc -o '${dragSource}' tests/window/drag_source.c ${gtk}`]);

  web = await startAttackServer();

  const data = join(dir, "data");
  dbPath = join(data, "dev.tallyfern.desktop", "tallyfern.db");
  app = spawn(appPath(), [], {
    // A cache of its own, so no older build's pages can be served from it.
    env: { ...process.env, XDG_DATA_HOME: data, XDG_CACHE_HOME: join(dir, "cache") },
    stdio: "ignore",
  });
  // The page has loaded once it has made its tables.
  for (let i = 0; i < 200; i++) {
    if ((await tables().catch((): string[] => [])).includes("meta")) break;
    await pause(100);
  }
  expect(await tables()).toContain("meta");
  await pause(500);
});

afterAll(async () => {
  app?.kill();
  await web?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

it("never navigates on a dropped link or file", { timeout: 60_000 }, async () => {
  await drop(`${web.origin}/dropped-link`);
  await drop(`file://${join(dir, "dropped.html")}`);
  expect(web.served).toEqual([]);
  const names = await tables();
  expect(names).not.toContain("from_web");
  expect(names).not.toContain("from_file");
  expect(app.exitCode).toBe(null);
});

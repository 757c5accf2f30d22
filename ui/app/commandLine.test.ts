// The command line against a real store on the real host code: what `add`
// prints and stores, a backup written and restored through the file calls,
// exports, and the exit codes of mistakes.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import { openLocalDatabase } from "../core/localDatabase";
import { EXIT, runCommand, USAGE, type CommandContext } from "./commandLine";
import { recordingSync, until } from "./storeFakes";
import { TodoStore } from "./todoStore";

// Thursday 15:00 local time.
const NOW = new Date(2025, 0, 16, 15, 0);

let host: BridgeHost;
let store: TodoStore;
let stop: () => void;
let files: Map<string, Uint8Array | string>;

async function openStore(): Promise<TodoStore> {
  const opened = new TodoStore({
    openLog: () => openLocalDatabase(host.invoke),
    createSyncRunner: recordingSync().factory,
    now: () => NOW,
  });
  stop = opened.mount();
  await until(() => opened.getSnapshot().ready);
  return opened;
}

beforeEach(async () => {
  host = startBridge();
  store = await openStore();
  files = new Map();
});
afterEach(async () => {
  stop();
  await host.close();
});

const context = (): CommandContext => ({
  version: "0.1.0",
  now: () => NOW,
  state: () => store.getSnapshot().state,
  quickAdd: (text) => store.actions.quickAdd(text),
  newTask: async () => undefined,
  backup: () => store.actions.backup(),
  restore: (bytes) => store.actions.restore(bytes),
  message: () => store.getSnapshot().message,
  pageMarkdown: () => "",
  readFile: async (path) => {
    const file = files.get(path);
    if (!(file instanceof Uint8Array)) throw new Error(`${path}: No such file`);
    return file;
  },
  writeFile: async (path, contents) => {
    files.set(path, contents);
  },
});

const run = (...args: string[]) => runCommand(context(), args);

describe("tallyfern add", () => {
  it("adds through quick add and prints what was understood", async () => {
    await store.actions.addProject("Home", null);
    expect(await run("add", "buy milk tomorrow 5pm #Home p1")).toEqual({
      exitCode: EXIT.ok,
      stdout: "Added 'buy milk' to Home, due tomorrow 17:00, priority 1\n",
      stderr: "",
    });
    expect((await run("add", "water", "the", "plants")).stdout).toBe(
      "Added 'water the plants' to Inbox\n",
    );
    const titles = [...store.getSnapshot().state.tasks.values()].map((task) => task.title);
    expect(titles).toEqual(["buy milk", "water the plants"]);
  });

  it("says on standard error when quick add refuses", async () => {
    const result = await run("add", "p1");
    expect(result.exitCode).toBe(EXIT.failed);
    expect(result.stderr).toBe("tallyfern: Task title is required\n");
    expect(store.getSnapshot().state.tasks.size).toBe(0);
  });
});

describe("tallyfern backup, restore and export", () => {
  it("writes a backup that restores into a fresh device, once", async () => {
    await run("add", "call mom friday");
    expect(await run("backup", "/tmp/b.gz")).toMatchObject({
      exitCode: 0,
      stdout: "Wrote /tmp/b.gz\n",
    });
    const backup = files.get("/tmp/b.gz");

    stop();
    await host.close();
    host = startBridge();
    store = await openStore();
    files.set("/tmp/b.gz", backup!);
    expect((await run("restore", "/tmp/b.gz")).stdout).toMatch(/^Restored \d+ changes\.\n$/);
    expect((await run("restore", "/tmp/b.gz")).stdout).toBe(
      "Everything in this backup was already here.\n",
    );
    expect([...store.getSnapshot().state.tasks.values()].map((task) => task.title)).toEqual([
      "call mom",
    ]);
  });

  it("refuses a damaged backup with its message and a failure code", async () => {
    files.set("/tmp/bad.gz", new Uint8Array([0x1f, 0x8b, 1, 2, 3]));
    expect(await run("restore", "/tmp/bad.gz")).toEqual({
      exitCode: EXIT.failed,
      stdout: "",
      stderr: "tallyfern: This backup is damaged or incomplete; nothing was restored.\n",
    });
    expect((await run("restore", "/tmp/missing.gz")).stderr).toBe(
      "tallyfern: /tmp/missing.gz: No such file\n",
    );
  });

  it("exports Markdown files into a folder and a calendar file", async () => {
    await run("add", "call mom friday");
    expect((await run("export", "--markdown", "/tmp/out")).stdout).toBe(
      "Wrote 1 file into /tmp/out\n",
    );
    expect(files.get("/tmp/out/Inbox.md")).toBe("# Inbox\n\n- [ ] call mom (due 2025-01-17)\n");
    await run("export", "--ical", "/tmp/tasks.ics");
    expect(String(files.get("/tmp/tasks.ics"))).toContain("SUMMARY:call mom");
  });
});

describe("usage", () => {
  it.each([
    [["--help"], EXIT.ok, USAGE, ""],
    [["--version"], EXIT.ok, "tallyfern 0.1.0\n", ""],
    [["frobnicate"], EXIT.usage, "", `tallyfern: unknown command "frobnicate"\n${USAGE}\n`],
    [["add"], EXIT.usage, "", `tallyfern: add needs the task's text\n${USAGE}\n`],
    [["backup"], EXIT.usage, "", `tallyfern: backup needs one FILE\n${USAGE}\n`],
    [
      ["export", "--pdf", "x"],
      EXIT.usage,
      "",
      `tallyfern: export needs --markdown DIR or --ical FILE\n${USAGE}\n`,
    ],
  ])("%j", async (args, exitCode, stdout, stderr) => {
    expect(await run(...args)).toEqual({ exitCode, stdout, stderr });
  });
});

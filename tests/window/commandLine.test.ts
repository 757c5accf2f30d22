// `tallyfern …` in a terminal, against the real app: the running instance
// answers it, or one started hidden does and then quits; mistakes exit
// non-zero with a message on standard error and change nothing.
//
// The app is one instance per session bus, so each run of this file has a
// bus of its own: no app the developer has open can answer in its place.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { TodoStore } from "../../ui/app/todoStore";
import { recordingSync, until } from "../../ui/app/storeFakes";
import type { State } from "../../ui/domain/entities";
import { startBridge } from "../support/bridgeHost";
import { appPath } from "./appDriver";

let bus: ChildProcess;
let env: NodeJS.ProcessEnv;
let dbPath: string;
let work: string;

interface Outcome {
  status: number | null;
  stdout: string;
  stderr: string;
}

function tallyfern(...args: string[]): Promise<Outcome> {
  return new Promise((resolve, reject) => {
    const child = spawn(appPath(), args, { env, cwd: work });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk: Buffer) => (stdout += chunk.toString()));
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    const timer = setTimeout(() => child.kill(), 60000);
    child.once("error", reject);
    child.once("close", (status) => {
      clearTimeout(timer);
      resolve({ status, stdout, stderr });
    });
  });
}

/** The store over the app's database file, through the host's own command table. */
async function withStore<T>(read: (store: TodoStore) => Promise<T>): Promise<T> {
  const bridge = startBridge(dbPath);
  const store = new TodoStore({
    openLog: () => openLocalDatabase(bridge.invoke),
    createSyncRunner: recordingSync().factory,
  });
  const stop = store.mount();
  try {
    await until(() => store.getSnapshot().ready);
    return await read(store);
  } finally {
    stop();
    await bridge.close();
  }
}

const stored = (): Promise<State> => withStore(async (store) => store.getSnapshot().state);

const taskTitled = (state: State, title: string) =>
  [...state.tasks.values()].find((task) => task.title === title);

const pause = () => new Promise((resolve) => setTimeout(resolve, 100));

/** Whether a window named Tallyfern is on screen. */
function visibleWindow(): boolean {
  return spawnSync("xdotool", ["search", "--onlyvisible", "--name", "Tallyfern"]).status === 0;
}

function startBus(): Promise<{ bus: ChildProcess; address: string }> {
  const child = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    child.once("error", reject);
    createInterface({ input: child.stdout! }).once("line", (address) =>
      resolve({ bus: child, address }),
    );
  });
}

beforeAll(async () => {
  const started = await startBus();
  bus = started.bus;
  const dataHome = mkdtempSync(join(tmpdir(), "tallyfern-cli-"));
  work = mkdtempSync(join(tmpdir(), "tallyfern-cli-work-"));
  // The private bus has no accessibility bus behind it: GTK's warning about that is not the app's.
  env = {
    ...process.env,
    XDG_DATA_HOME: dataHome,
    DBUS_SESSION_BUS_ADDRESS: started.address,
    NO_AT_BRIDGE: "1",
  };
  const dataDir = join(dataHome, "dev.tallyfern.desktop");
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  dbPath = join(dataDir, "tallyfern.db");
  await withStore((store) => store.actions.addProject("Home"));
});

afterAll(() => {
  bus?.kill();
});

describe("the command line with no app running", () => {
  it("starts one hidden, adds through quick add, prints what it understood and quits", async () => {
    const run = tallyfern("add", "buy milk tomorrow 5pm #Home p1");
    let finished = false;
    void run.finally(() => (finished = true));
    let shown = false;
    while (!finished) {
      shown ||= visibleWindow();
      await pause();
    }
    expect(shown).toBe(false);
    const outcome = await run;
    expect(outcome).toMatchObject({ status: 0, stderr: "" });
    expect(outcome.stdout).toBe("Added 'buy milk' to Home, due tomorrow 17:00, priority 1\n");

    const state = await stored();
    const task = taskTitled(state, "buy milk");
    const home = [...state.projects.values()].find((project) => project.name === "Home");
    expect(task).toMatchObject({ projectId: home?.id, priority: 1 });
    expect(task?.due?.time).toBe("17:00");
  });

  it("answers --version and --help without a window", async () => {
    expect(await tallyfern("--version")).toEqual({
      status: 0,
      stdout: "tallyfern 0.1.0\n",
      stderr: "",
    });
    const help = await tallyfern("--help");
    expect(help.status).toBe(0);
    expect(help.stdout).toContain("tallyfern add TEXT");
  });
});

/** Types into whatever has the focus in the Tallyfern window, then presses Enter. */
function typeIntoWindow(text: string) {
  spawnSync("xdotool", ["search", "--onlyvisible", "--name", "Tallyfern", "windowfocus", "--sync"]);
  spawnSync("xdotool", ["type", "--delay", "20", text]);
  spawnSync("xdotool", ["key", "Return"]);
}

/** Polls the database until a task of this title is there. */
async function storedTask(title: string) {
  for (let tries = 0; tries < 50; tries++) {
    const task = taskTitled(await stored(), title);
    if (task) return task;
    await pause();
  }
  return undefined;
}

describe("the desktop entry's New task", () => {
  it("starts the app with its window shown and quick add taking what is typed", async () => {
    const app = spawn(appPath(), ["--new-task"], { env, stdio: "ignore" });
    const exited = new Promise((resolve) => app.once("exit", resolve));
    try {
      // On screen from the start, not hidden like an instance started for other commands.
      for (let tries = 0; tries < 300 && !visibleWindow(); tries++) await pause();
      expect(visibleWindow()).toBe(true);
      // The page runs command lines in turn: once a later one is answered, it has handled the
      // first and put the focus in quick add.
      expect(await tallyfern("--version")).toMatchObject({ status: 0 });
      typeIntoWindow("water plants p3");
      expect(await storedTask("water plants")).toMatchObject({ priority: 3 });
      expect(app.exitCode).toBeNull();
    } finally {
      app.kill();
      await exited;
    }
  });
});

describe("the command line with the app running", () => {
  let app: ChildProcess;

  beforeAll(async () => {
    app = spawn(appPath(), [], { env, stdio: "ignore" });
    const owned = spawn(
      "gdbus",
      ["wait", "--session", "--timeout", "30", "dev.tallyfern.desktop"],
      {
        env,
      },
    );
    await new Promise((resolve) => owned.once("close", resolve));
  });

  afterAll(() => {
    app?.kill();
  });

  it("is answered by the running instance, which stays open", async () => {
    for (let tries = 0; tries < 100 && !visibleWindow(); tries++) await pause();
    expect(visibleWindow()).toBe(true);
    const outcome = await tallyfern("add", "call mom", "friday", "p2");
    expect(outcome.status).toBe(0);
    expect(outcome.stdout).toMatch(/^Added 'call mom' to Inbox, due \w+, priority 2\n$/);
    expect(app.exitCode).toBeNull();
    expect(taskTitled(await stored(), "call mom")).toMatchObject({ priority: 2 });
  });

  it("--new-task brings the running window into quick add and ends at once", async () => {
    expect(await tallyfern("--new-task")).toEqual({ status: 0, stdout: "", stderr: "" });
    typeIntoWindow("fix the bike");
    expect(await storedTask("fix the bike")).toMatchObject({ title: "fix the bike" });
    expect(app.exitCode).toBeNull();
  });

  it("backs up, exports and restores with paths from the caller's folder", async () => {
    expect(await tallyfern("backup", "copy.tallyfern")).toEqual({
      status: 0,
      stdout: "Wrote copy.tallyfern\n",
      stderr: "",
    });
    expect(existsSync(join(work, "copy.tallyfern"))).toBe(true);
    expect(await tallyfern("restore", "copy.tallyfern")).toEqual({
      status: 0,
      stdout: "Everything in this backup was already here.\n",
      stderr: "",
    });

    const exported = await tallyfern("export", "--markdown", "notes");
    expect(exported.status).toBe(0);
    expect(readdirSync(join(work, "notes")).sort()).toEqual(["Home", "Inbox.md"]);
    expect(await tallyfern("export", "--ical", "due.ics")).toMatchObject({ status: 0 });
    expect(existsSync(join(work, "due.ics"))).toBe(true);
  });

  it.each([
    [["frob"], 2, 'tallyfern: unknown command "frob"'],
    [["add"], 2, "tallyfern: add needs the task's text"],
    [["backup"], 2, "tallyfern: backup needs one FILE"],
    [["export", "--pdf", "out"], 2, "tallyfern: export needs --markdown DIR or --ical FILE"],
    [["restore", "missing.tallyfern"], 1, "tallyfern: Could not read"],
    [["restore", "damaged.tallyfern"], 1, "tallyfern: This file is not a Tallyfern backup."],
  ])("refuses %j with exit %i, saying so on standard error", async (args, status, message) => {
    writeFileSync(join(work, "damaged.tallyfern"), "not a backup at all\n");
    const before = await stored();
    const outcome = await tallyfern(...args);
    expect(outcome.status).toBe(status);
    expect(outcome.stdout).toBe("");
    expect(outcome.stderr.startsWith(message)).toBe(true);
    const after = await stored();
    expect(after.tasks.size).toBe(before.tasks.size);
    expect(after.projects.size).toBe(before.projects.size);
  });
});

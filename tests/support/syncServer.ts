// The real sync server on 127.0.0.1 for tests, on a temporary database, with one
// account token. It can be restarted on the same port, and backed up and restored.

import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export interface SyncServer {
  url: string;
  token: string;
  /** Another token of the same account, for a second device. */
  newToken(): string;
  /** Stops and starts again on the same port, with other options when given. */
  restart(args?: string[]): Promise<void>;
  /** Stops, as a server that went away; `restart` brings it back on the same port. */
  stop(): Promise<void>;
  /** A consistent copy taken while the server runs, as the backup instructions say. */
  backup(): string;
  /** Stops, puts the copy in place, starts again. */
  restore(backup: string): Promise<void>;
  /** The most memory the running server has held, in KiB. */
  peakMemoryKiB(): number;
  close(): Promise<void>;
}

/** VmHWM of a running process, in KiB. */
export function peakMemoryKiB(pid: number): number {
  const line = /^VmHWM:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  if (!line) throw new Error(`no memory figure for process ${pid}`);
  return Number(line[1]);
}

function serverPath(): string {
  const path = resolve(process.env.TALLYFERN_SYNC ?? "build/test/server/tallyfern-sync");
  if (!existsSync(path)) throw new Error(`tallyfern-sync not found at ${path}: build it first`);
  return path;
}

function launch(args: string[]): Promise<{ child: ChildProcess; port: number }> {
  const child = spawn(serverPath(), args, { stdio: ["ignore", "ignore", "pipe"] });
  return new Promise((done, fail) => {
    let stderr = "";
    child.stderr?.on("data", (chunk: Buffer) => {
      stderr += chunk.toString();
      const port = / port (\d+),/.exec(stderr);
      if (port) done({ child, port: Number(port[1]) });
    });
    child.on("exit", (code) => fail(new Error(`tallyfern-sync exited (${code}): ${stderr}`)));
  });
}

function stop(child: ChildProcess): Promise<void> {
  return new Promise((done) => {
    if (child.exitCode !== null) return done();
    child.once("exit", () => done());
    child.kill("SIGTERM");
  });
}

export async function startSyncServer(extraArgs: string[] = []): Promise<SyncServer> {
  const dir = mkdtempSync(join(tmpdir(), "tallyfern-sync-"));
  const db = join(dir, "sync.db");
  const newToken = () =>
    execFileSync(serverPath(), ["token", "create", "--db", db], {
      stdio: ["ignore", "pipe", "ignore"],
    })
      .toString()
      .trim();
  const token = newToken();
  const first = await launch(["serve", "--db", db, "--port", "0", ...extraArgs]);
  const port = first.port;
  let child = first.child;
  let backups = 0;
  const serve = async (args: string[]) => {
    ({ child } = await launch(["serve", "--db", db, "--port", String(port), ...args]));
  };
  return {
    url: `http://127.0.0.1:${port}`,
    token,
    newToken,
    async restart(args = extraArgs) {
      await stop(child);
      await serve(args);
    },
    stop: () => stop(child),
    backup() {
      const copy = join(dir, `backup-${++backups}.db`);
      execFileSync("sqlite3", [db, `.backup '${copy}'`]);
      return copy;
    },
    async restore(backup) {
      await stop(child);
      copyFileSync(backup, db);
      rmSync(`${db}-wal`, { force: true });
      rmSync(`${db}-shm`, { force: true });
      await serve(extraArgs);
    },
    peakMemoryKiB: () => peakMemoryKiB(child.pid!),
    async close() {
      await stop(child);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

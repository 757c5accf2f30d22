// The real sync server on 127.0.0.1 for tests, on a temporary database, with one
// account token. It can be restarted on the same port.

import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export interface SyncServer {
  url: string;
  token: string;
  /** Another token of the same account, for a second device. */
  newToken(): string;
  restart(): Promise<void>;
  close(): Promise<void>;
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
  return {
    url: `http://127.0.0.1:${port}`,
    token,
    newToken,
    async restart() {
      await stop(child);
      ({ child } = await launch(["serve", "--db", db, "--port", String(port), ...extraArgs]));
    },
    async close() {
      await stop(child);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

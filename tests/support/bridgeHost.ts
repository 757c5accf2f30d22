// A substitute host for tests: the real command table behind
// tallyfern-host-bridge, on a temporary database file.

import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { typedInvoker, type HostInvoker, type HostTransport } from "../../ui/core/hostInvoker";

export interface BridgeHost {
  invoke: HostInvoker;
  /** The same calls untyped, for relaying whatever a page sends. */
  send: HostTransport;
  /** Every command sent, in order, for tests that check the sequence. */
  calls: { cmd: string; args: Record<string, unknown> }[];
  dbPath: string;
  /** The bridge's process id, for reading its memory. */
  pid: number;
  close(): Promise<void>;
}

export function bridgePath(): string {
  const path = resolve(
    process.env.TALLYFERN_BRIDGE ?? "build/test/host/bridge/tallyfern-host-bridge",
  );
  if (!existsSync(path)) {
    throw new Error(`tallyfern-host-bridge not found at ${path}: build the host first`);
  }
  return path;
}

/** `env` replaces the environment the bridge starts with (its keyring comes from there). */
export function startBridge(dbPath?: string, env?: NodeJS.ProcessEnv): BridgeHost {
  const dir = dbPath ? undefined : mkdtempSync(join(tmpdir(), "tallyfern-"));
  const path = dbPath ?? join(dir ?? "", "tallyfern.db");
  const child: ChildProcessWithoutNullStreams = spawn(bridgePath(), [path], { env });
  const pending = new Map<
    number,
    { resolve: (v: unknown) => void; reject: (e: unknown) => void }
  >();
  const calls: BridgeHost["calls"] = [];
  let nextId = 1;
  let stderr = "";
  child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  // Writing to a bridge that died (crash tests kill it) fails here; its exit rejects the waiters.
  child.stdin.on("error", () => undefined);

  createInterface({ input: child.stdout }).on("line", (line) => {
    const reply = JSON.parse(line) as { id: number; ok?: unknown; err?: string };
    const waiter = pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if ("err" in reply) waiter.reject(reply.err);
    else waiter.resolve(reply.ok);
  });
  const exited = new Promise<void>((done) =>
    child.on("exit", () => {
      for (const waiter of pending.values()) waiter.reject(`bridge exited: ${stderr}`);
      pending.clear();
      done();
    }),
  );

  // The host rejects with plain strings, as the app's web view does.
  const send: HostTransport = (cmd, args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      calls.push({ cmd, args: args as Record<string, unknown> });
      pending.set(id, { resolve, reject });
      child.stdin.write(JSON.stringify({ id, cmd, args }) + "\n");
    });

  return {
    invoke: typedInvoker(send),
    send,
    calls,
    dbPath: path,
    pid: child.pid!,
    async close() {
      child.stdin.end();
      await exited;
      if (dir) rmSync(dir, { recursive: true, force: true });
    },
  };
}

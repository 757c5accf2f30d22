// Runs the `tallyfern …` command lines the host hands over, one at a time,
// once the store is ready, and sends each answer back to the caller's
// terminal. The host reads and writes only the files a run named.
import { useEffect } from "react";
import { failureMessage } from "../../core/failure";
import { hostInvoker, insideHost, type HostInvoker } from "../../core/hostInvoker";
import type { CommandContext, CommandResult } from "../../app/commandLine";
import { useTodoStoreInstance } from "../../app/todoHooks";
import type { TodoStore } from "../../app/todoStore";
import { loadPageMarkdown } from "../pages/loadPageMarkdown";
import packageJson from "../../../package.json" with { type: "json" };

// The command line's exit status for a failure (its EXIT.failed), known before it loads.
const FAILED = 1;

export const COMMAND_LINE_EVENT = "tallyfern:command-line";
/** Tells the frame to put the focus in quick add. */
export const NEW_TASK_EVENT = "tallyfern:new-task";

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let start = 0; start < bytes.length; start += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  return Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
}

/** Null once the store is ready; its message when the database could not be opened. */
function whenOpened(store: TodoStore): Promise<string | null> {
  return new Promise((resolve) => {
    const settled = () => {
      const { ready, message } = store.getSnapshot();
      if (!ready && message === null) return false;
      resolve(ready ? null : message);
      return true;
    };
    if (settled()) return;
    const stop = store.subscribe(() => {
      if (settled()) stop();
    });
  });
}

async function run(
  store: TodoStore,
  failure: string | null,
  invoke: HostInvoker,
  id: number,
  args: string[],
): Promise<CommandResult> {
  // Without the database only help and the version can be answered.
  const opened = () => {
    if (failure !== null) throw new Error(failure);
    return store;
  };
  const context: CommandContext = {
    version: packageJson.version,
    now: () => new Date(),
    state: () => opened().getSnapshot().state,
    quickAdd: async (text) => opened().actions.quickAdd(text),
    // Focused first, so what is typed as soon as the window shows lands in quick add.
    newTask: async () => {
      window.dispatchEvent(new Event(NEW_TASK_EVENT));
      await invoke("window_present");
    },
    backup: async () => opened().actions.backup(),
    restore: async (bytes) => opened().actions.restore(bytes),
    message: () => store.getSnapshot().message,
    // Only an export needs the block editor.
    pageMarkdown: args[0] === "export" ? await loadPageMarkdown() : () => "",
    readFile: async (path) => fromBase64(await invoke("command_line_read", { id, path })),
    writeFile: async (path, contents) => {
      const bytes = typeof contents === "string" ? new TextEncoder().encode(contents) : contents;
      await invoke("command_line_write", { id, path, base64: toBase64(bytes) });
    },
  };
  try {
    // Loaded on the first run: most windows never answer a command line.
    const { runCommand } = await import("../../app/commandLine");
    return await runCommand(context, args);
  } catch (error) {
    return {
      exitCode: FAILED,
      stdout: "",
      stderr: `tallyfern: ${failureMessage(error, String(error))}\n`,
    };
  }
}

/** Takes waiting runs whenever the host says there are some, and once at the start. */
export function listenForCommandLines(store: TodoStore, invoke: HostInvoker): () => void {
  const failure = whenOpened(store);
  let queue = Promise.resolve();
  const takeWaiting = () => {
    queue = queue.then(async () => {
      const failed = await failure;
      const waiting = await invoke("command_line_take").catch(() => []);
      for (const { id, args } of waiting) {
        const result = await run(store, failed, invoke, id, args);
        await invoke("command_line_answer", { id, ...result }).catch(() => undefined);
      }
    });
  };
  window.addEventListener(COMMAND_LINE_EVENT, takeWaiting);
  takeWaiting();
  return () => window.removeEventListener(COMMAND_LINE_EVENT, takeWaiting);
}

export function CommandLineRunner({ invoke = hostInvoker }: { invoke?: HostInvoker }) {
  const store = useTodoStoreInstance("CommandLineRunner");
  useEffect(
    () => (insideHost() ? listenForCommandLines(store, invoke) : undefined),
    [store, invoke],
  );
  return null;
}

// Every host command the interface sends: its name, its arguments and its
// answer. The invoker takes its types from here, so a call with the wrong
// arguments, or a caller reading the wrong answer, does not compile.

export type SqlParam = null | boolean | number | string;
export type Row = Record<string, unknown>;

export interface SqlStatement {
  sql: string;
  params?: SqlParam[];
}

type NoArgs = Record<string, never>;

interface Command<Args, Result> {
  args: Args;
  result: Result;
}

export interface HostCommands {
  db_exec: Command<{ sql: string }, null>;
  db_run: Command<{ sql: string; params: SqlParam[] }, { changes: number }>;
  db_all: Command<{ sql: string; params: SqlParam[] }, Row[]>;
  db_first: Command<{ sql: string; params: SqlParam[] }, Row | null>;
  /** All or nothing in one host message. */
  db_transaction: Command<{ statements: SqlStatement[] }, { changes: number }[]>;
  db_begin: Command<NoArgs, null>;
  db_commit: Command<NoArgs, null>;
  db_rollback: Command<NoArgs, null>;
  /** Text naming this machine and the folder that holds the database. */
  installation_id: Command<NoArgs, string>;
  get_token: Command<NoArgs, string | null>;
  set_token: Command<{ token: string }, null>;
  clear_token: Command<NoArgs, null>;
  http_fetch: Command<
    {
      /** Names the request while it runs. */
      id: string;
      url: string;
      method: string;
      headers?: Record<string, string>;
      body?: string;
      timeoutMs?: number;
    },
    { status: number; ok: boolean; body: string }
  >;
  /** Ends the running request of that id; nothing when none runs. */
  http_fetch_cancel: Command<{ id: string }, null>;
  notification_permission: Command<NoArgs, "granted" | "denied">;
  request_notification_permission: Command<NoArgs, "granted" | "denied">;
  notify: Command<{ title: string; body: string }, null>;
  open_url: Command<{ url: string }, null>;
  set_webview_zoom: Command<{ zoom: number }, null>;
  window_start_dragging: Command<NoArgs, null>;
  window_toggle_maximize: Command<NoArgs, null>;
  window_destroy: Command<NoArgs, null>;
  /** Shows the window, also one started hidden for a command line, in front. */
  window_present: Command<NoArgs, null>;
  /** Asks the user for a folder; null when they cancel. `name` is its path, for messages. */
  export_folder_choose: Command<{ title: string }, { folder: number; name: string } | null>;
  /** Writes one file below a chosen folder, by a relative "/"-separated name. */
  export_folder_write: Command<{ folder: number; path: string; text: string }, null>;
  /** The `tallyfern …` runs not yet taken, each with its words after the program's name. */
  command_line_take: Command<NoArgs, { id: number; args: string[] }[]>;
  /** Only a file the run named (or, for a folder it named, one inside it); the bytes as base64. */
  command_line_read: Command<{ id: number; path: string }, string>;
  command_line_write: Command<{ id: number; path: string; base64: string }, null>;
  /** Prints to the caller's terminal and ends the run with the exit code. */
  command_line_answer: Command<
    { id: number; exitCode: number; stdout: string; stderr: string },
    null
  >;
}

export type HostCommand = keyof HostCommands;
export type HostArgs<C extends HostCommand> = HostCommands[C]["args"];
export type HostResult<C extends HostCommand> = HostCommands[C]["result"];

/** Commands without arguments may be called with none. */
export type HostArgList<C extends HostCommand> =
  HostArgs<C> extends NoArgs ? [args?: HostArgs<C>] : [args: HostArgs<C>];

/**
 * Calls one host command. It fails as the host fails, often with a plain
 * string: callers turn that into an Error (failure.ts).
 */
export type HostInvoker = <C extends HostCommand>(
  cmd: C,
  ...args: HostArgList<C>
) => Promise<HostResult<C>>;

/** The untyped wire beneath an invoker: any name and JSON arguments in, JSON out. */
export type HostTransport = (cmd: string, args: object) => Promise<unknown>;

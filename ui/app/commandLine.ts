// The command line of the running app: the host hands over the arguments of
// `tallyfern …` and prints what comes back, with its exit code. Files are read
// and written by the host on the command's behalf.
import { failureMessage } from "../core/failure";
import { dueLabel, localDateKey } from "../dates";
import type { State } from "../domain/entities";
import { calendarExport } from "../domain/exportCalendar";
import { markdownExport, type PageMarkdown } from "../domain/exportMarkdown";
import { quickAddTask } from "./quickAddTask";

export const USAGE = `Usage:
  tallyfern                          open the window
  tallyfern --new-task               open the window with quick add ready for a task
  tallyfern add TEXT                 add a task typed in plain words, as in quick add
  tallyfern backup FILE              write a backup of every task, project and page
  tallyfern restore FILE             merge a backup into this device's data
  tallyfern export --markdown DIR    write everything as Markdown files into DIR
  tallyfern export --ical FILE       write the open dated tasks as an iCalendar file
  tallyfern --version                print the version
  tallyfern --help                   print this help
`;

/** Exit codes as shells expect them: 0 done, 1 failed, 2 not understood. */
export const EXIT = { ok: 0, failed: 1, usage: 2 } as const;

export interface CommandResult {
  exitCode: number;
  stdout: string;
  stderr: string;
}

export interface CommandContext {
  version: string;
  now(): Date;
  state(): State;
  quickAdd(text: string): Promise<boolean>;
  /** Brings the window up with quick add focused. */
  newTask(): Promise<void>;
  backup(): Promise<Uint8Array | null>;
  restore(bytes: Uint8Array): Promise<number | null>;
  /** The store's message after a failed action. */
  message(): string | null;
  pageMarkdown: PageMarkdown;
  readFile(path: string): Promise<Uint8Array>;
  /** Creates the folders on the way. */
  writeFile(path: string, contents: Uint8Array | string): Promise<void>;
}

const done = (stdout: string): CommandResult => ({ exitCode: EXIT.ok, stdout, stderr: "" });
const failed = (stderr: string, exitCode: number = EXIT.failed): CommandResult => ({
  exitCode,
  stdout: "",
  stderr: `tallyfern: ${stderr}\n`,
});
const usage = (problem: string) => failed(`${problem}\n${USAGE}`, EXIT.usage);

const errorText = (error: unknown) => failureMessage(error, String(error));

/** ‘Added 'buy milk' to Home, due tomorrow 17:00, priority 1’ */
export function addedSummary(context: Pick<CommandContext, "state" | "now">, text: string): string {
  const state = context.state();
  const now = context.now();
  const task = quickAddTask(
    state,
    { text, projectId: null, sectionId: null, dueOverride: null, overrides: {} },
    now,
  );
  const project = task.projectId === null ? null : state.projects.get(task.projectId);
  let summary = `Added '${task.title}' to ${project?.name ?? "Inbox"}`;
  if (task.due) {
    summary += `, due ${dueLabel(task.due, localDateKey(now)).replace(/^(Today|Tomorrow)/, (word) => word.toLowerCase())}`;
  }
  if (task.priority < 4) summary += `, priority ${task.priority}`;
  return summary;
}

async function add(context: CommandContext, words: string[]): Promise<CommandResult> {
  const text = words.join(" ").trim();
  if (text === "") return usage("add needs the task's text");
  const summary = addedSummary(context, text);
  if (!(await context.quickAdd(text))) return failed(context.message() ?? "the task was not added");
  return done(`${summary}\n`);
}

async function exportTo(context: CommandContext, args: string[]): Promise<CommandResult> {
  const [kind, target, ...rest] = args;
  if ((kind !== "--markdown" && kind !== "--ical") || !target || rest.length > 0) {
    return usage("export needs --markdown DIR or --ical FILE");
  }
  try {
    if (kind === "--ical") {
      await context.writeFile(target, calendarExport(context.state(), null));
      return done(`Wrote ${target}\n`);
    }
    const files = markdownExport(context.state(), null, context.pageMarkdown);
    for (const file of files) await context.writeFile(`${target}/${file.path}`, file.text);
    return done(`Wrote ${files.length} ${files.length === 1 ? "file" : "files"} into ${target}\n`);
  } catch (error) {
    return failed(errorText(error));
  }
}

export async function runCommand(context: CommandContext, args: string[]): Promise<CommandResult> {
  const [command, ...rest] = args;
  switch (command) {
    case "--help":
    case "-h":
      return done(USAGE);
    case "--version":
      return done(`tallyfern ${context.version}\n`);
    case "add":
      return add(context, rest);
    case "--new-task":
      if (rest.length > 0) return usage("--new-task takes no words");
      await context.newTask();
      return done("");
    case "backup": {
      if (rest.length !== 1) return usage("backup needs one FILE");
      const bytes = await context.backup();
      if (bytes === null) return failed(context.message() ?? "the backup could not be made");
      try {
        await context.writeFile(rest[0], bytes);
      } catch (error) {
        return failed(errorText(error));
      }
      return done(`Wrote ${rest[0]}\n`);
    }
    case "restore": {
      if (rest.length !== 1) return usage("restore needs one FILE");
      let bytes: Uint8Array;
      try {
        bytes = await context.readFile(rest[0]);
      } catch (error) {
        return failed(errorText(error));
      }
      const added = await context.restore(bytes);
      if (added === null) return failed(context.message() ?? "the backup was not restored");
      return done(
        added === 0
          ? "Everything in this backup was already here.\n"
          : `Restored ${added} ${added === 1 ? "change" : "changes"}.\n`,
      );
    }
    case "export":
      return exportTo(context, rest);
    case undefined:
      return done("");
    default:
      return usage(`unknown command "${command}"`);
  }
}

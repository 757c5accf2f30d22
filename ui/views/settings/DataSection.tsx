// Your data: a backup file to keep and restore, tasks imported from a CSV file
// after a preview, everything as Markdown files in a folder, and the dated
// tasks as a calendar file.
import { useRef, useState, type ChangeEvent } from "react";
import { exportMarkdownToFolder, folderExportSummary } from "../../app/markdownFolder";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { hostInvoker } from "../../core/hostInvoker";
import { planCsvImport, type ImportPlan } from "../../domain/csvImport";
import type { State } from "../../domain/entities";
import { calendarExport } from "../../domain/exportCalendar";
import { localDateKey } from "../../dates";
import { loadPageMarkdown } from "../pages/loadPageMarkdown";
import "./data.css";

type Message = { kind: "ok" | "error"; text: string } | null;

/** Hands the bytes to the web view's download, which saves them in the Downloads folder. */
function download(bytes: BlobPart, name: string, type: string): void {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  // Left out of the document, so the handler that opens clicked links elsewhere never sees it.
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

const plural = (n: number, one: string, many = `${one}s`) =>
  `${n.toLocaleString("en")} ${n === 1 ? one : many}`;

const PREVIEW_ROWS = 8;

function ImportPreview({
  plan,
  state,
  busy,
  onImport,
  onCancel,
}: {
  plan: ImportPlan;
  state: State;
  busy: boolean;
  onImport: () => void;
  onCancel: () => void;
}) {
  const notes = [
    plan.newProjects.length > 0 &&
      `New ${plan.newProjects.length === 1 ? "project" : "projects"}: ${plan.newProjects.join(", ")}.`,
    plan.newSections.length > 0 &&
      `New ${plan.newSections.length === 1 ? "section" : "sections"}: ${plan.newSections.join(", ")}.`,
    plan.skipped.length > 0 &&
      `${plural(plan.skipped.length, "row")} left out (${plan.skipped
        .slice(0, 3)
        .map((row) => `line ${row.line}: ${row.reason}`)
        .join("; ")}${plan.skipped.length > 3 ? "; …" : ""}).`,
    plan.undated.length > 0 &&
      `${plural(plan.undated.length, "due date")} not understood; those tasks come without one.`,
  ].filter((note): note is string => typeof note === "string");
  const columns = Object.values(plan.columns).join(", ");
  return (
    <div className="import-preview" aria-label="Import preview" role="region">
      <p className="settings-text">
        {plural(plan.tasks.length, "task")} will be added, read from the columns {columns}.
      </p>
      {notes.map((note) => (
        <p key={note} className="settings-help">
          {note}
        </p>
      ))}
      {plan.tasks.length > 0 && (
        <ul className="import-rows">
          {plan.tasks.slice(0, PREVIEW_ROWS).map((task) => (
            <li key={task.line}>
              <span className="import-title">{task.title}</span>
              {task.project && (
                <span className="import-meta">
                  {"name" in task.project
                    ? task.project.name
                    : state.projects.get(task.project.id)?.name}
                </span>
              )}
              {task.due && <span className="import-meta">{task.due.date}</span>}
            </li>
          ))}
          {plan.tasks.length > PREVIEW_ROWS && (
            <li className="import-more">and {plural(plan.tasks.length - PREVIEW_ROWS, "more")}</li>
          )}
        </ul>
      )}
      <div className="settings-actions">
        <span className="spacer" />
        <button type="button" className="btn secondary" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          className="btn primary"
          disabled={busy || plan.tasks.length === 0}
          onClick={onImport}
        >
          Import {plural(plan.tasks.length, "task")}
        </button>
      </div>
    </div>
  );
}

export function DataSection() {
  const actions = useTodoActions();
  const state = useTodoState((fields) => fields.state);
  const [message, setMessage] = useState<Message>(null);
  const [busy, setBusy] = useState(false);
  const [plan, setPlan] = useState<ImportPlan | null>(null);
  const restoreInput = useRef<HTMLInputElement>(null);
  const importInput = useRef<HTMLInputElement>(null);
  const today = () => localDateKey(new Date());

  const run = async (work: () => Promise<Message>) => {
    setBusy(true);
    setMessage(null);
    try {
      setMessage(await work());
    } catch (error) {
      setMessage({ kind: "error", text: error instanceof Error ? error.message : String(error) });
    } finally {
      setBusy(false);
    }
  };

  const backup = () =>
    run(async () => {
      const bytes = await actions.backup();
      if (bytes === null) return { kind: "error", text: "The backup could not be made." };
      const name = `tallyfern-backup-${today()}.jsonl.gz`;
      download(bytes as BlobPart, name, "application/gzip");
      return { kind: "ok", text: `Saved as ${name} in your Downloads folder.` };
    });

  const picked = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    return file;
  };

  const restore = (event: ChangeEvent<HTMLInputElement>) => {
    const file = picked(event);
    if (!file) return;
    void run(async () => {
      const added = await actions.restore(new Uint8Array(await file.arrayBuffer()));
      if (added === null) return null;
      return {
        kind: "ok",
        text:
          added === 0
            ? "Everything in this backup was already here."
            : `Restored ${plural(added, "change")} from ${file.name}.`,
      };
    });
  };

  const readCsv = (event: ChangeEvent<HTMLInputElement>) => {
    const file = picked(event);
    if (!file) return;
    void run(async () => {
      setPlan(planCsvImport(await file.text(), state, new Date()));
      return null;
    });
  };

  const importPlan = (chosen: ImportPlan) =>
    run(async () => {
      if (!(await actions.importTasks(chosen))) return null;
      setPlan(null);
      return { kind: "ok", text: `Imported ${plural(chosen.tasks.length, "task")}.` };
    });

  const exportMarkdown = () =>
    run(async () => {
      const written = await exportMarkdownToFolder(hostInvoker, state, null, loadPageMarkdown);
      return written && { kind: "ok", text: folderExportSummary(written) };
    });

  const exportCalendar = () =>
    run(async () => {
      const name = `tallyfern-${today()}.ics`;
      download(calendarExport(state, null), name, "text/calendar");
      return { kind: "ok", text: `Saved as ${name} in your Downloads folder.` };
    });

  return (
    <div className="settings-section">
      <div className="settings-group">
        <h4 className="settings-group-title">Backup</h4>
        <p className="settings-text">
          One file with every task, project and page and their history. Restoring merges it with
          what is here: newer edits stay, and restoring twice changes nothing.
        </p>
        <div className="settings-actions">
          <button
            type="button"
            className="btn secondary"
            disabled={busy}
            onClick={() => void backup()}
          >
            Back up
          </button>
          <button
            type="button"
            className="btn secondary"
            disabled={busy}
            onClick={() => restoreInput.current?.click()}
          >
            Restore…
          </button>
          <input
            ref={restoreInput}
            type="file"
            accept=".gz,application/gzip"
            hidden
            aria-label="Backup file"
            onChange={restore}
          />
        </div>
      </div>
      <div className="settings-group">
        <h4 className="settings-group-title">Import</h4>
        <p className="settings-text">
          Tasks from a CSV file that another task manager exported: title (or content), description,
          priority, due date, project and section. You see what will be added first.
        </p>
        {plan ? (
          <ImportPreview
            plan={plan}
            state={state}
            busy={busy}
            onImport={() => void importPlan(plan)}
            onCancel={() => setPlan(null)}
          />
        ) : (
          <div className="settings-actions">
            <button
              type="button"
              className="btn secondary"
              disabled={busy}
              onClick={() => importInput.current?.click()}
            >
              Import CSV…
            </button>
          </div>
        )}
        <input
          ref={importInput}
          type="file"
          accept=".csv,text/csv"
          hidden
          aria-label="CSV file"
          onChange={readCsv}
        />
      </div>
      <div className="settings-group">
        <h4 className="settings-group-title">Export</h4>
        <p className="settings-text">
          Everything as Markdown files in a folder you choose, or the open tasks with a date for a
          calendar app.
        </p>
        <div className="settings-actions">
          <button
            type="button"
            className="btn secondary"
            disabled={busy}
            onClick={() => void exportMarkdown()}
          >
            Export as Markdown…
          </button>
          <button
            type="button"
            className="btn secondary"
            disabled={busy}
            onClick={() => void exportCalendar()}
          >
            Export calendar
          </button>
        </div>
      </div>
      <p
        className={message ? `settings-message ${message.kind}` : "settings-message"}
        role={message?.kind === "error" ? "alert" : "status"}
      >
        {message?.text}
      </p>
    </div>
  );
}

// The task editor: every field of one task in a dialog, written in one edit
// when the user saves. Nothing is stored while typing.
import "./editor.css";
import { useEffect, useRef, useState } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { failureMessage } from "../../core/failure";
import { formatDueText } from "../../dates";
import type { Page, Task } from "../../domain/entities";
import { editDifference } from "../../domain/editDifference";
import { isPageDead } from "../../domain/pageHierarchy";
import { displayedPageTitle } from "../../domain/pageTitle";
import { flattenProjectTree, projectTree } from "../../domain/projectHierarchy";
import { Backdrop } from "../controls/Backdrop";
import { CloseIcon } from "../controls/icons";
import { indentedLabel } from "../controls/treeIndent";
import type { DescriptionEditorHandle } from "../description/descriptionEditorProps";
import { LazyDescriptionEditor } from "../description/LazyDescriptionEditor";
import { LinksList } from "../description/LinksList";
import { useLinkOpener } from "../links/linkOpenerContext";
import { classifyLink } from "../links/openLink";
import { pageUrl } from "../links/pageUrl";
import { DatePicker } from "../pickers/DatePicker";
import { PagePicker } from "./PagePicker";
import {
  COUNTER_FROM,
  DESCRIPTION_LIMIT,
  dueOutcome,
  editedValues,
  effectiveDue,
  structured,
  withEndTime,
  withStartTime,
  type StructuredDue,
} from "./taskEditorValues";

export interface TaskEditorProps {
  task: Task;
  onClose: () => void;
  /** Told when the date picker opens and closes, so Escape is left to it. */
  onPickerOpenChange?: (open: boolean) => void;
}

const PRIORITIES = [1, 2, 3, 4] as const;
const READ_ONLY_TOOLTIP = "The editor could not load, so the description is read-only";

export function TaskEditor({ task, onClose, onPickerOpenChange }: TaskEditorProps) {
  const { edit, remove } = useTodoActions();
  const state = useTodoState((fields) => fields.state);
  const today = useTodoState((fields) => fields.today);
  const openLinkInApp = useLinkOpener();

  const [opened] = useState(() => ({
    title: task.title,
    priority: task.priority,
    projectId: task.projectId,
    description: task.description ?? "",
    dueText: formatDueText(task.due),
  }));
  const [title, setTitle] = useState(task.title);
  const [priority, setPriority] = useState<number>(task.priority);
  const [projectId, setProjectId] = useState<string | null>(task.projectId);
  const [description, setDescription] = useState(opened.description);
  const [loaded, setLoaded] = useState<string | null>(null);
  const [handle, setHandle] = useState<DescriptionEditorHandle | null>(null);
  const [editorFailed, setEditorFailed] = useState(false);
  const [dueText, setDueText] = useState(opened.dueText);
  const [lastStructured, setLastStructured] = useState<StructuredDue | null>(null);
  const [pendingEnd, setPendingEnd] = useState<string | null>(null);
  const [datePickerOpen, setDatePickerOpen] = useState(false);
  const [pagePickerOpen, setPagePickerOpen] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const titleRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    titleRef.current?.focus();
    titleRef.current?.select();
  }, []);

  const outcome = dueOutcome(dueText, opened.dueText, lastStructured, new Date());
  const due = effectiveDue(outcome, task);
  // Untouched, the stored text stays: the editor's own rewriting of it is no edit.
  const touched = handle !== null && !editorFailed && loaded !== null && description !== loaded;
  const descriptionToSave = touched ? description : (task.description ?? "");
  const overLimit = descriptionToSave.length > DESCRIPTION_LIMIT;

  const latest = useRef({ state, save: async (_close: boolean) => false });

  const setStructured = (value: StructuredDue) => {
    setLastStructured(value);
    setDueText(value.text);
  };

  const save = async (close: boolean): Promise<boolean> => {
    const current = latest.current.state.tasks.get(task.id);
    if (!current || current.deleted) {
      onClose();
      return true;
    }
    if (outcome.kind === "error" || pendingEnd !== null || overLimit) return false;
    let patch;
    try {
      patch = editDifference(
        current,
        editedValues(current, opened, {
          title,
          priority,
          projectId,
          description: touched ? description : undefined,
          outcome,
        }),
      );
    } catch (error) {
      setSaveError(failureMessage(error, "Cannot save"));
      return false;
    }
    if (patch) await edit(task.id, patch);
    if (close) onClose();
    return true;
  };
  useEffect(() => {
    latest.current = { state, save };
  });

  const followLink = async (href: string) => {
    const link = classifyLink(href, (id) => state.pages.has(id) && !isPageDead(state, id));
    if (link.kind === "page" && !(await latest.current.save(false))) return;
    openLinkInApp(href);
  };

  const insertPage = (page: Page) => {
    setPagePickerOpen(false);
    const known = state.pages.get(page.id);
    handle?.insertLink(
      pageUrl(page.id),
      known ? displayedPageTitle(known.title) : pageUrl(page.id),
    );
  };

  const projects = flattenProjectTree(projectTree(state));
  const counterShown = descriptionToSave.length >= COUNTER_FROM || overLimit;
  const timeDisabled = outcome.kind === "error";
  const startTime = due?.time ?? "";
  const plain = <div className="te-desc-plain">{opened.description}</div>;

  return (
    <Backdrop
      onCancel={() => {
        if (!datePickerOpen && !pagePickerOpen) onClose();
      }}
    >
      <form
        className="dialog task-editor"
        role="dialog"
        aria-modal="true"
        aria-label="Edit task"
        onSubmit={(event) => {
          event.preventDefault();
          void save(true);
        }}
      >
        <div className="dialog-head">
          <h2 className="dialog-title">Edit task</h2>
          <button type="button" className="icon-button" aria-label="Close" onClick={onClose}>
            <CloseIcon />
          </button>
        </div>

        <label className="te-field">
          <span className="te-label">Title</span>
          <input
            ref={titleRef}
            className="te-input"
            value={title}
            onChange={(event) => {
              // The refusal was about the title before this change.
              setSaveError(null);
              setTitle(event.target.value);
            }}
          />
        </label>

        <div className="te-field" role="group" aria-labelledby={`te-desc-${task.id}`}>
          <div className="te-label-row">
            <span className="te-label" id={`te-desc-${task.id}`}>
              Description
            </span>
            <span className="spacer" />
            {counterShown && (
              <span className={overLimit ? "char-count over" : "char-count"} aria-live="polite">
                {descriptionToSave.length}/{DESCRIPTION_LIMIT}
              </span>
            )}
            <button
              type="button"
              className="btn link small"
              disabled={handle === null || editorFailed}
              title={editorFailed ? READ_ONLY_TOOLTIP : undefined}
              onClick={() => setPagePickerOpen(true)}
            >
              Insert page link
            </button>
          </div>
          <LazyDescriptionEditor
            initial={opened.description}
            placeholder="Notes, links..."
            labelledBy={`te-desc-${task.id}`}
            loading={plain}
            failed={
              <div className="te-desc-failed">
                <p className="te-notice">
                  The description editor could not be loaded, so the description is read-only here.
                  Its text is left unchanged.
                </p>
                {plain}
              </div>
            }
            onFailed={() => setEditorFailed(true)}
            onReady={(ready, markdown) => {
              setHandle(ready);
              setLoaded(markdown);
              setDescription(markdown);
            }}
            onChange={(markdown) => {
              setSaveError(null);
              setDescription(markdown);
            }}
            onOpenLink={(href) => void followLink(href)}
            onSubmit={() => void latest.current.save(true)}
          />
          {overLimit && (
            <p className="te-error">The description is at most {DESCRIPTION_LIMIT} characters</p>
          )}
          <LinksList
            description={touched ? description : descriptionToSave}
            state={state}
            onOpen={(href) => void followLink(href)}
          />
        </div>

        <div className="te-field">
          <label className="te-label" htmlFor={`te-due-${task.id}`}>
            Due
          </label>
          <div className="te-due-row">
            <input
              id={`te-due-${task.id}`}
              className="te-input"
              placeholder="e.g. tomorrow 5pm, every monday, none"
              spellCheck={false}
              autoComplete="off"
              value={dueText}
              onChange={(event) => setDueText(event.target.value)}
            />
            <DatePicker
              className="te-date"
              value={due}
              today={today}
              onChange={(picked) => setStructured(structured(picked))}
              onOpenChange={(open) => {
                setDatePickerOpen(open);
                onPickerOpenChange?.(open);
              }}
            />
          </div>
          {outcome.kind === "error" && <p className="te-error">{outcome.message}</p>}
        </div>

        <div className="te-row">
          <label className="te-field">
            <span className="te-label">Time</span>
            <input
              type="time"
              className="te-input"
              value={startTime}
              data-empty={startTime === "" || undefined}
              disabled={timeDisabled}
              onChange={(event) => {
                const next = withStartTime(due, event.target.value, today);
                if (next === undefined) return;
                setPendingEnd(null);
                setStructured(structured(next));
              }}
            />
          </label>
          <label className="te-field">
            <span className="te-label">End time</span>
            <input
              type="time"
              className="te-input"
              value={pendingEnd ?? due?.endTime ?? ""}
              data-empty={(pendingEnd ?? due?.endTime ?? "") === "" || undefined}
              disabled={!due || due.time === null}
              onChange={(event) => {
                const change = withEndTime(due, event.target.value);
                if (change.kind === "pending") setPendingEnd(change.time);
                else if (change.kind === "set") {
                  setPendingEnd(null);
                  setStructured(structured(change.due));
                }
              }}
              onBlur={() => setPendingEnd(null)}
            />
          </label>
        </div>
        {pendingEnd !== null && <p className="te-error">End time must be after the start time</p>}

        <div className="te-row">
          <label className="te-field">
            <span className="te-label">Priority</span>
            <select
              className="te-input"
              value={priority}
              onChange={(event) => setPriority(Number(event.target.value))}
            >
              {PRIORITIES.map((value) => (
                <option key={value} value={value}>
                  P{value}
                </option>
              ))}
            </select>
          </label>
          <label className="te-field">
            <span className="te-label">Project</span>
            <select
              className="te-input"
              value={projectId ?? ""}
              onChange={(event) =>
                setProjectId(event.target.value === "" ? null : event.target.value)
              }
            >
              <option value="">Inbox</option>
              {projects.map(({ project, depth }) => (
                <option key={project.id} value={project.id}>
                  {indentedLabel(project.name, depth)}
                </option>
              ))}
            </select>
          </label>
        </div>

        {saveError !== null && <p className="te-error te-save-error">{saveError}</p>}

        <div className="dialog-actions">
          <button
            type="button"
            className="btn danger"
            onClick={() => {
              void remove(task.id);
              onClose();
            }}
          >
            Delete
          </button>
          <span className="spacer" />
          <button type="button" className="btn secondary" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn primary" disabled={overLimit}>
            Save
          </button>
        </div>

        {pagePickerOpen && (
          <PagePicker
            state={state}
            onPick={insertPage}
            onCancel={() => {
              setPagePickerOpen(false);
              requestAnimationFrame(() => handle?.focus());
            }}
          />
        )}
      </form>
    </Backdrop>
  );
}

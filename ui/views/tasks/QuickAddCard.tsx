// The card above the Inbox and a project's tasks: a line typed in plain words
// plus chips that pin the date, priority and project. While typing, the phrases
// read are marked in the line and the chips show what the task will get, from
// the same reading that adding uses.
import "./quickAdd.css";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import { dueLabel } from "../../dates";
import type { DateKey } from "../../dates/types";
import type { State } from "../../domain/entities";
import { readQuickAddTask } from "../../app/quickAddTask";
import { useTodoActions } from "../../app/todoHooks";
import {
  CalendarIcon,
  ChevronIcon,
  CloseIcon,
  FlagIcon,
  HashIcon,
  InboxIcon,
  NotesIcon,
  PlusIcon,
} from "../controls/icons";
import { LazyDescriptionEditor } from "../description/LazyDescriptionEditor";
import { holdKeys, takeHeldLines } from "../controls/typeAhead";
import { useLinkOpener } from "../links/linkOpenerContext";
import { ChipMenu } from "../pickers/ChipMenu";
import { DatePicker } from "../pickers/DatePicker";
import { markColours, markStyle } from "../projects/projectMark";
import { priorityItems, projectItems } from "./chipMenuItems";
import { PhraseField } from "./PhraseField";
import { EMPTY_ENTRY, entryOverrides, type EntrySlot, type QuickAddEntry } from "./quickAddEntry";

export interface QuickAddCardProps {
  /** The view's entry: the card alone reads it, so a key redraws only the card. */
  entry: EntrySlot;
  /** The project of the view; null in the Inbox. */
  viewProjectId: string | null;
  state: State;
  today: DateKey;
  inputRef: RefObject<HTMLInputElement | null>;
}

const DESCRIPTION_LIMIT = 5000;
const COUNTER_FROM = 4500;

export function QuickAddCard({
  entry: slot,
  viewProjectId,
  state,
  today,
  inputRef,
}: QuickAddCardProps) {
  const entry = useSyncExternalStore(slot.subscribe, slot.get);
  const onEntryChange = slot.change;
  const actions = useTodoActions();
  const openLink = useLinkOpener();
  const [editorFailed, setEditorFailed] = useState(false);
  const blank = entry.text.trim() === "";
  const withDescription = entry.descriptionOpen && !editorFailed;
  const descriptionLength = entry.description.length;
  const overLimit = withDescription && descriptionLength > DESCRIPTION_LIMIT;
  const refocus = () => inputRef.current?.focus();
  // Held keys are the description's only: closed before its editor came, they are dropped.
  const dropTypedKeys = useRef<(() => void) | null>(null);
  useEffect(() => {
    if (!entry.descriptionOpen) return undefined;
    return () => dropTypedKeys.current?.();
  }, [entry.descriptionOpen]);
  const clear = () => {
    onEntryChange(() => EMPTY_ENTRY);
    refocus();
  };

  // The entry of the add in flight or just made. Set at once, not on the next render, so a
  // second submit in the same turn, or before the emptied card is drawn, sees it too.
  const submitted = useRef<QuickAddEntry | null>(null);

  const submit = async () => {
    // One task per submit: Enter again on the same entry adds nothing more.
    if (blank || overLimit || submitted.current === entry) return;
    submitted.current = entry;
    // Emptied at once, so what is typed next starts a new task instead of joining this one;
    // typed into the field even when the submit came from the description or the Add button.
    refocus();
    onEntryChange(() => EMPTY_ENTRY);
    let added = false;
    try {
      added = await actions.quickAdd(
        entry.text,
        viewProjectId,
        null,
        entry.due,
        entryOverrides(entry, state),
        withDescription ? entry.description : undefined,
      );
    } finally {
      // Not added: the same entry may be tried again.
      if (!added && submitted.current === entry) submitted.current = null;
    }
    // Not added: the entry comes back as typed, unless another has been begun meanwhile.
    if (!added) onEntryChange((now) => (now === EMPTY_ENTRY ? entry : now));
  };

  const preview = useMemo(() => {
    const input = {
      text: entry.text,
      projectId: viewProjectId,
      sectionId: null,
      dueOverride: entry.due,
      overrides: entryOverrides(entry, state),
    };
    return readQuickAddTask(state, input, new Date());
  }, [entry, state, viewProjectId]);
  const { due: shownDue, priority: shownPriority, projectId: shownProject } = preview.task;
  // What the line itself sets, rather than a chip's pick or the view.
  const overrides = entryOverrides(entry, state);
  const fromText = {
    due: entry.due === null && shownDue !== null,
    priority: overrides.priority === undefined && shownPriority !== 4,
    project: overrides.projectId === undefined && shownProject !== viewProjectId,
  };
  const projectName =
    shownProject === null ? "Inbox" : (state.projects.get(shownProject)?.name ?? "Inbox");
  // The menus change with what the line reads, not with each key.
  // It reads only the projects, so a change of a task leaves it alone.
  const projects = state.projects;
  const projectChoices = useMemo(
    () =>
      projectItems(state, shownProject, (projectId) =>
        onEntryChange((was) => ({ ...was, projectId })),
      ),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [projects, shownProject, onEntryChange],
  );
  const priorityChoices = useMemo(
    () =>
      priorityItems(entry.priority, (priority) => onEntryChange((was) => ({ ...was, priority }))),
    [entry.priority, onEntryChange],
  );

  return (
    <form
      className="add-card quick-add"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <PhraseField text={entry.text} spans={preview.spans} inputRef={inputRef}>
        <input
          ref={inputRef}
          className="qa-input"
          placeholder="Task name"
          aria-label="Task name"
          spellCheck={false}
          autoComplete="off"
          value={entry.text}
          onChange={(event) => {
            const text = event.target.value;
            onEntryChange((was) => ({ ...was, text }));
          }}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.preventDefault();
              event.stopPropagation();
              clear();
            }
          }}
        />
      </PhraseField>
      {entry.descriptionOpen && (
        <div className="qa-description">
          <LazyDescriptionEditor
            initial={entry.description}
            placeholder="Description"
            ariaLabel="Description"
            loading={<div className="qa-desc-loading">{entry.description}</div>}
            failed={
              <p className="qa-desc-failed">
                The description editor could not be loaded. The task is added without a description.
              </p>
            }
            onFailed={() => {
              dropTypedKeys.current?.();
              setEditorFailed(true);
            }}
            onReady={(handle) =>
              requestAnimationFrame(() => {
                handle.focus();
                const typed = takeHeldLines();
                if (typed.length > 0) handle.type(typed.join("\n"));
              })
            }
            onChange={(description) => onEntryChange((was) => ({ ...was, description }))}
            onOpenLink={(href) => void openLink(href)}
            onSubmit={() => void submit()}
          />
          {descriptionLength >= COUNTER_FROM && (
            <span className={overLimit ? "char-count over" : "char-count"} aria-live="polite">
              {descriptionLength}/{DESCRIPTION_LIMIT}
            </span>
          )}
        </div>
      )}
      <div className="qa-controls">
        <button
          type="button"
          className={entry.descriptionOpen ? "qa-chip open" : "qa-chip"}
          title={entry.descriptionOpen ? "Remove description" : "Add description"}
          aria-pressed={entry.descriptionOpen}
          onClick={() => {
            const open = !entry.descriptionOpen;
            onEntryChange((was) => ({ ...was, descriptionOpen: open, description: "" }));
            // Keys typed while the editor loads wait for it instead of pressing this chip again.
            if (open) dropTypedKeys.current = holdKeys();
            else refocus();
          }}
        >
          <NotesIcon size={16} />
          <span className="qa-chip-label">
            {entry.descriptionOpen ? "Description" : "Add description"}
          </span>
        </button>
        <span className="qa-due">
          <DatePicker
            value={entry.due}
            today={today}
            className={fromText.due ? "qa-chip from-text" : "qa-chip"}
            onChange={(due) => onEntryChange((was) => ({ ...was, due }))}
          >
            <CalendarIcon size={16} />
            <span className="qa-chip-label">{shownDue ? dueLabel(shownDue, today) : "Date"}</span>
          </DatePicker>
          {entry.due && (
            <button
              type="button"
              className="qa-remove-due"
              aria-label="Remove due date"
              title="Remove due date"
              onClick={() => {
                onEntryChange((was) => ({ ...was, due: null }));
                refocus();
              }}
            >
              <CloseIcon size={12} strokeWidth={2} />
            </button>
          )}
        </span>
        <ChipMenu
          label={shownPriority === 4 ? "Priority" : `P${shownPriority}`}
          ariaLabel="Priority"
          className={fromText.priority ? "from-text" : undefined}
          icon={<FlagIcon size={16} className={`flag p${shownPriority}`} />}
          items={priorityChoices}
        />
        <ChipMenu
          label={projectName}
          ariaLabel="Project"
          className={fromText.project ? "from-text" : undefined}
          icon={
            shownProject === null ? (
              <InboxIcon size={16} />
            ) : (
              <HashIcon
                size={16}
                className="mark"
                style={markStyle(
                  markColours(
                    state.projects.get(shownProject) ?? { id: shownProject, color: null },
                  ),
                )}
              />
            )
          }
          trailingIcon={<ChevronIcon size={14} />}
          items={projectChoices}
        />
        {/* Clear and Add wrap as one, never Add alone. */}
        <span className="qa-actions">
          <button
            type="button"
            className="icon-button qa-clear"
            aria-label="Clear task"
            title="Clear (Esc)"
            onClick={clear}
          >
            <CloseIcon size={16} />
          </button>
          <button
            type="submit"
            className="btn primary qa-add"
            aria-label="Add task"
            title="Add task (Enter)"
            disabled={blank || overLimit}
          >
            <PlusIcon size={16} strokeWidth={2} />
            <span>Add</span>
          </button>
        </span>
      </div>
    </form>
  );
}

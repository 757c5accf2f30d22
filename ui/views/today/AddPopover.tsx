// The card that adds a task in Today: under a block drawn on the grid, or
// near the top when opened by the keyboard. It closes on Escape, on a press
// outside it (menus and pickers count as inside) and when the window resizes.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTodoActions } from "../../app/todoHooks";
import { dueLabel } from "../../dates";
import type { DateKey, DueValue } from "../../dates/types";
import type { State } from "../../domain/entities";
import {
  CalendarIcon,
  ChevronIcon,
  CloseIcon,
  FlagIcon,
  HashIcon,
  InboxIcon,
  PlusIcon,
} from "../controls/icons";
import { useOverlay } from "../controls/overlays";
import { ChipMenu } from "../pickers/ChipMenu";
import { DatePicker } from "../pickers/DatePicker";
import { markColours, markStyle } from "../projects/projectMark";
import { spanTimes, type Span } from "./geometry";
import { placePopover } from "./popoverPlacement";
import { priorityItems, projectItems, type Priority } from "../tasks/chipMenuItems";
import { TaskPhraseField } from "../tasks/PhraseField";

export interface AddPopoverProps {
  /** The block drawn on the grid; null when opened by the keyboard. */
  drawn: Span | null;
  today: DateKey;
  state: State;
  onClose: () => void;
}

function startingDue(drawn: Span | null, today: DateKey): DueValue {
  return { date: today, recurrence: null, ...(drawn ? spanTimes(drawn) : { time: null }) };
}

export function AddPopover({ drawn, today, state, onClose }: AddPopoverProps) {
  const { quickAdd } = useTodoActions();
  const [text, setText] = useState("");
  const [due, setDue] = useState<DueValue | null>(() => startingDue(drawn, today));
  const [priority, setPriority] = useState<Priority | null>(null);
  const [projectId, setProjectId] = useState<string | null>(null);
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  const cardRef = useRef<HTMLFormElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  /** Menus and the date picker of the card close themselves on Escape. */
  const openControls = useRef(0);
  const onControlOpen = (open: boolean) => {
    openControls.current += open ? 1 : -1;
  };
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useOverlay("picker", true, onClose);

  useLayoutEffect(() => {
    const card = cardRef.current;
    if (!card) return;
    const preview = drawn ? document.querySelector("[data-block-preview]") : null;
    const main = document.querySelector(".main") ?? document.body;
    const { width, height } = card.getBoundingClientRect();
    setPlace(
      placePopover(
        preview?.getBoundingClientRect() ?? null,
        main.getBoundingClientRect(),
        { width, height },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [drawn]);
  // Only once it is placed: a hidden field cannot take the focus.
  const placed = place !== null;
  useEffect(() => {
    if (placed) inputRef.current?.focus();
  }, [placed]);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (target?.closest(".block-popover, .menu, .date-picker")) return;
      closeRef.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || openControls.current > 0) return;
      event.preventDefault();
      closeRef.current();
    };
    const onResize = () => closeRef.current();
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", onResize);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", onResize);
    };
  }, []);

  const blank = text.trim() === "";
  // Set at once, so a second Enter before the card closes adds nothing more.
  const adding = useRef(false);
  const submit = async () => {
    if (blank || adding.current) return;
    adding.current = true;
    let added = false;
    try {
      added = await quickAdd(text, null, null, due, { priority, projectId });
    } finally {
      adding.current = added;
    }
    if (added) onClose();
  };

  const project = projectId === null ? undefined : state.projects.get(projectId);
  const projectChoices = projectItems(state, projectId, setProjectId);
  const priorityChoices = priorityItems(priority, setPriority);

  return createPortal(
    <form
      ref={cardRef}
      className="add-card block-popover"
      role="dialog"
      aria-label="Add task"
      data-no-shortcuts=""
      style={{
        top: place?.top ?? 0,
        left: place?.left ?? 0,
        visibility: place ? "visible" : "hidden",
      }}
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <TaskPhraseField text={text} inputRef={inputRef}>
        <input
          ref={inputRef}
          className="qa-input"
          placeholder="Task name"
          aria-label="Task name"
          spellCheck={false}
          autoComplete="off"
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </TaskPhraseField>
      <div className="qa-controls">
        <span className="qa-due">
          <DatePicker
            value={due}
            today={today}
            className="qa-chip"
            onChange={setDue}
            onOpenChange={onControlOpen}
          >
            <CalendarIcon size={16} />
            <span className="qa-chip-label">{due ? dueLabel(due, today) : "Date"}</span>
          </DatePicker>
          {due && (
            <button
              type="button"
              className="qa-remove-due"
              aria-label="Remove due date"
              title="Remove due date"
              onClick={() => {
                setDue(null);
                inputRef.current?.focus();
              }}
            >
              <CloseIcon size={12} strokeWidth={2} />
            </button>
          )}
        </span>
        <ChipMenu
          label={priority === null ? "Priority" : `P${priority}`}
          ariaLabel="Priority"
          icon={<FlagIcon size={16} className={`flag p${priority ?? 4}`} />}
          items={priorityChoices}
          onOpenChange={onControlOpen}
        />
        <ChipMenu
          label={project?.name ?? "Inbox"}
          ariaLabel="Project"
          icon={
            project ? (
              <HashIcon size={16} className="mark" style={markStyle(markColours(project))} />
            ) : (
              <InboxIcon size={16} />
            )
          }
          trailingIcon={<ChevronIcon size={14} />}
          items={projectChoices}
          onOpenChange={onControlOpen}
        />
        <span className="spacer" />
        <button
          type="button"
          className="btn secondary small"
          title="Cancel (Esc)"
          onClick={onClose}
        >
          Cancel
        </button>
        <button
          type="submit"
          className="btn primary qa-add"
          aria-label="Add task"
          title="Add task (Enter)"
          disabled={blank}
        >
          <PlusIcon size={16} strokeWidth={2} />
          <span>Add task</span>
        </button>
      </div>
    </form>,
    document.body,
  );
}

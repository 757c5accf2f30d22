// The colour of a project: a button with the chosen colour's dot and name that
// opens a list box. Focus stays on the button; the keys move the active entry.
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { PROJECT_COLORS } from "../../domain/colors";
import { ChevronIcon } from "../controls/icons";
import { markColours, markStyle } from "./projectMark";

export interface ColorChoiceProps {
  /** A key of the colour table, or null for "Default". */
  value: string | null;
  onChange: (value: string | null) => void;
  /** Offers "Default": editing a project that has no colour. */
  offerDefault: boolean;
  /** Hashes the "Default" dot. */
  projectId: string;
  labelId: string;
}

interface Choice {
  key: string | null;
  name: string;
  style: ReturnType<typeof markStyle>;
}

const GAP = 4;
const EDGE = 12;
const MAX_HEIGHT = 260;
const ROOM_WANTED = 180;

interface ListPlace {
  left: number;
  width: number;
  top?: number;
  bottom?: number;
  maxHeight: number;
}

function placeList(button: DOMRect): ListPlace {
  const below = window.innerHeight - button.bottom - EDGE;
  const above = button.top - EDGE;
  const base = { left: button.left, width: button.width };
  if (below < ROOM_WANTED && above > below) {
    return {
      ...base,
      bottom: window.innerHeight - button.top + GAP,
      maxHeight: Math.min(MAX_HEIGHT, above),
    };
  }
  return { ...base, top: button.bottom + GAP, maxHeight: Math.min(MAX_HEIGHT, below) };
}

export function ColorChoice({
  value,
  onChange,
  offerDefault,
  projectId,
  labelId,
}: ColorChoiceProps) {
  const listId = useId();
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const [active, setActive] = useState<number | null>(null);
  const [place, setPlace] = useState<ListPlace | null>(null);

  const choices: Choice[] = [
    ...(offerDefault
      ? [
          {
            key: null,
            name: "Default",
            style: markStyle(markColours({ id: projectId, color: null })),
          },
        ]
      : []),
    ...PROJECT_COLORS.map((color) => ({
      key: color.key,
      name: color.name,
      style: markStyle({ light: color.light, dark: color.dark }),
    })),
  ];
  const chosenAt = Math.max(
    0,
    choices.findIndex((choice) => choice.key === value),
  );
  const chosen = choices[chosenAt];
  const open = active !== null;

  const close = () => {
    setActive(null);
    setPlace(null);
  };
  const choose = (at: number) => {
    onChange(choices[at].key);
    close();
  };

  useLayoutEffect(() => {
    if (!open || !buttonRef.current) return;
    setPlace(placeList(buttonRef.current.getBoundingClientRect()));
  }, [open]);

  useEffect(() => {
    if (active === null || place === null) return;
    listRef.current?.children[active]?.scrollIntoView({ block: "nearest" });
  }, [active, place]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (buttonRef.current?.contains(target) || listRef.current?.contains(target)) return;
      close();
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, [open]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (active === null) {
      if (["ArrowDown", "ArrowUp", "Enter", " "].includes(event.key)) {
        event.preventDefault();
        setActive(chosenAt);
      }
      return;
    }
    const last = choices.length - 1;
    const moves: Record<string, number> = {
      ArrowDown: Math.min(last, active + 1),
      ArrowUp: Math.max(0, active - 1),
      Home: 0,
      End: last,
    };
    if (event.key in moves) {
      event.preventDefault();
      setActive(moves[event.key]);
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      choose(active);
    } else if (event.key === "Escape") {
      // Closes the list, not the dialog around it.
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === "Tab") {
      close();
    }
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className="color-choice"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-labelledby={`${labelId} ${listId}-value`}
        aria-activedescendant={open ? `${listId}-${active}` : undefined}
        onClick={() => (open ? close() : setActive(chosenAt))}
        onKeyDown={onKeyDown}
      >
        <span className="color-dot mark" style={chosen.style} />
        <span id={`${listId}-value`} className="color-name">
          {chosen.name}
        </span>
        <ChevronIcon size={14} />
      </button>
      {open && (
        <ul
          ref={listRef}
          id={listId}
          className="color-list"
          role="listbox"
          aria-labelledby={labelId}
          style={{
            left: place?.left,
            width: place?.width,
            top: place?.top,
            bottom: place?.bottom,
            maxHeight: place?.maxHeight,
            visibility: place ? "visible" : "hidden",
          }}
        >
          {choices.map((choice, at) => (
            <li
              key={choice.key ?? "default"}
              id={`${listId}-${at}`}
              role="option"
              aria-selected={at === chosenAt}
              className={at === active ? "color-option active" : "color-option"}
              onMouseMove={() => at !== active && setActive(at)}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => choose(at)}
            >
              <span className="color-dot mark" style={choice.style} />
              <span className="color-name">{choice.name}</span>
              {at === chosenAt && <span className="color-check">✓</span>}
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

// The page icon popover: sixty preset icons in a grid, or any short text typed in.
import { useEffect, useRef, useState, type RefObject } from "react";
import { useOverlay } from "../controls/overlays";
import { customIcon, iconGridStep, PRESET_ICONS } from "./pageIcons";

export interface IconPickerProps {
  current: string | null;
  /** The icon button: pressing it toggles the picker instead of closing it from outside. */
  anchor: RefObject<HTMLElement | null>;
  onPick(icon: string | null): void;
  /** `refocus`: give focus back to the icon button. */
  onClose(refocus: boolean): void;
}

export function IconPicker({ current, anchor, onPick, onClose }: IconPickerProps) {
  const root = useRef<HTMLDivElement>(null);
  const cells = useRef<(HTMLButtonElement | null)[]>([]);
  const [typed, setTyped] = useState("");
  const typedIcon = customIcon(typed);
  useOverlay("picker", true, () => onClose(true));

  useEffect(() => {
    cells.current[0]?.focus();
  }, []);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (root.current?.contains(target) || anchor.current?.contains(target)) return;
      onClose(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => document.removeEventListener("pointerdown", onPointerDown, true);
  }, [anchor, onClose]);

  return (
    <div
      ref={root}
      className="icon-picker"
      role="dialog"
      aria-label="Page icon"
      data-no-shortcuts=""
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          onClose(true);
        }
      }}
    >
      <div className="icon-grid">
        {PRESET_ICONS.map((icon, index) => (
          <button
            key={icon}
            ref={(cell) => {
              cells.current[index] = cell;
            }}
            type="button"
            className="icon-cell"
            aria-label={icon}
            aria-pressed={icon === current}
            onClick={() => onPick(icon)}
            onKeyDown={(event) => {
              const next = iconGridStep(index, event.key);
              if (next === null) return;
              event.preventDefault();
              cells.current[next]?.focus();
            }}
          >
            {icon}
          </button>
        ))}
      </div>
      <form
        className="icon-custom"
        onSubmit={(event) => {
          event.preventDefault();
          if (typedIcon !== null) onPick(typedIcon);
        }}
      >
        <input
          className="icon-custom-field"
          value={typed}
          placeholder="Or type an emoji or text"
          aria-label="Custom icon"
          maxLength={32}
          spellCheck={false}
          onChange={(event) => setTyped(event.target.value)}
        />
        <button type="submit" className="icon-custom-use" disabled={typedIcon === null}>
          Use
        </button>
      </form>
      {current !== null && (
        <button type="button" className="icon-remove" onClick={() => onPick(null)}>
          Remove icon
        </button>
      )}
    </div>
  );
}

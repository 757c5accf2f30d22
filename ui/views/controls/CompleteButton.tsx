// The circle that completes a task. Its presses stay its own: the row, chip or
// block around it selects, opens or drags on them.
import type { SyntheticEvent } from "react";
import { CheckIcon } from "./icons";

const keepToItself = (event: SyntheticEvent) => event.stopPropagation();

export function CompleteButton({
  title,
  priority,
  onComplete,
  tickSize,
}: {
  title: string;
  priority: number;
  onComplete: () => void;
  /** The tick's size; without one the stylesheet draws it (cheaper where hundreds show). */
  tickSize?: number;
}) {
  return (
    <button
      type="button"
      className={`check p${priority}`}
      aria-label={`Complete ${title}`}
      onPointerDown={keepToItself}
      onDoubleClick={keepToItself}
      onClick={(event) => {
        event.stopPropagation();
        onComplete();
      }}
    >
      {tickSize !== undefined && <CheckIcon size={tickSize} strokeWidth={2.4} />}
    </button>
  );
}

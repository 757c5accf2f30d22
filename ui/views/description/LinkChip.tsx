// A link shown as a small button. Its presses stay with it: the row or form
// beneath never sees them.
import type { KeyboardEvent, SyntheticEvent } from "react";
import type { LinkPart } from "./previewParts";

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function chipTooltip(part: LinkPart): string {
  if (part.kind === "url") return part.href;
  return part.exists ? `Open page: ${part.label}` : "That page no longer exists";
}

export function LinkChip({ part, onOpen }: { part: LinkPart; onOpen: (href: string) => void }) {
  const missing = part.kind === "page" && !part.exists;
  return (
    <button
      type="button"
      className={missing ? "link-chip missing" : "link-chip"}
      title={chipTooltip(part)}
      onPointerDown={stop}
      onMouseDown={stop}
      onDoubleClick={stop}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key === "Enter" || event.key === " ") stop(event);
      }}
      onClick={(event) => {
        event.stopPropagation();
        onOpen(part.href);
      }}
    >
      {part.kind === "page" && part.exists && (
        <span className="link-chip-icon" aria-hidden="true">
          {part.icon ?? "📄"}
        </span>
      )}
      <span className="link-chip-label">{part.label}</span>
    </button>
  );
}

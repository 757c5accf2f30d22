// The "Links" row of the task editor: every distinct link of the description.
import "./description.css";
import { useMemo } from "react";
import type { State } from "../../domain/entities";
import { LinkChip } from "./LinkChip";
import { descriptionLinks } from "./previewParts";

export function LinksList({
  description,
  state,
  onOpen,
}: {
  description: string;
  state: State;
  onOpen: (href: string) => void;
}) {
  const links = useMemo(() => descriptionLinks(description, state), [description, state]);
  if (links.length === 0) return null;
  return (
    <div className="links-row" role="group" aria-label="Links">
      <span className="links-label">Links</span>
      {links.map((part) => (
        <LinkChip key={part.href} part={part} onOpen={onOpen} />
      ))}
    </div>
  );
}

// The one line under a task's title that previews its description, with its
// links as chips. It follows the pages and projects, not the whole state.
import "./description.css";
import { memo, useMemo } from "react";
import { useTodoState } from "../../app/todoHooks";
import type { State } from "../../domain/entities";
import { useLinkOpener } from "../links/linkOpenerContext";
import { LinkChip } from "./LinkChip";
import { descriptionPreview } from "./previewParts";

const samePagesAndProjects = (a: State, b: State) =>
  a.pages === b.pages && a.projects === b.projects;

export const DescriptionPreview = memo(function DescriptionPreview({
  description,
}: {
  description: string;
}) {
  const state = useTodoState((fields) => fields.state, samePagesAndProjects);
  const open = useLinkOpener();
  const parts = useMemo(() => descriptionPreview(description, state), [description, state]);
  return (
    <div className="task-preview">
      {parts.map((part, at) =>
        part.kind === "text" ? (
          <span key={at}>{part.text}</span>
        ) : (
          <LinkChip key={at} part={part} onOpen={(href) => void open(href)} />
        ),
      )}
    </div>
  );
});

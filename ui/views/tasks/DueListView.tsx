// Today and Upcoming as plain lists of their tasks, in the order their
// selections give. Their own layouts (day timeline, week strip) replace this.
import { useMemo } from "react";
import { EmptyState } from "./EmptyState";
import { KeyHint } from "./KeyHint";
import { rowTagLookup } from "./rowTags";
import { TaskRows } from "./TaskRows";
import { clampedSelection, type ListViewProps } from "./listContent";

export function DueListView({
  content,
  state,
  today,
  ready,
  selection,
  handlers,
  showEmptyState,
}: ListViewProps & { showEmptyState: boolean }) {
  const tagOf = useMemo(() => rowTagLookup(state, null), [state]);
  const shown = clampedSelection(content, selection);
  return (
    <>
      <TaskRows
        tasks={content.visible}
        firstIndex={0}
        selection={shown}
        today={today}
        tagOf={tagOf}
        handlers={handlers}
      />
      {content.visible.length === 0 && showEmptyState ? <EmptyState ready={ready} /> : <KeyHint />}
    </>
  );
}

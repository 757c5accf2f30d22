// Today and Upcoming as plain lists of their tasks, in the order their
// selections give. Their own layouts (day timeline, week strip) replace this.
import { useMemo } from "react";
import type { DateKey } from "../../dates/types";
import type { State } from "../../domain/entities";
import { EmptyState } from "./EmptyState";
import { KeyHint } from "./KeyHint";
import { rowTagLookup } from "./rowTags";
import { TaskRows, type RowHandlers } from "./TaskRows";
import type { ListContent } from "./viewContent";

export function DueListView({
  content,
  state,
  today,
  ready,
  selection,
  handlers,
  showEmptyState,
}: {
  content: ListContent;
  state: State;
  today: DateKey;
  ready: boolean;
  selection: number;
  handlers: RowHandlers;
  showEmptyState: boolean;
}) {
  const tagOf = useMemo(() => rowTagLookup(state, null), [state]);
  const shown = content.visible.length === 0 ? -1 : Math.min(selection, content.visible.length - 1);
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

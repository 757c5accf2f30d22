// The meta line under a task's title: due label and project tag.
import { dueBucket } from "../../dates";
import type { DateKey, DueValue } from "../../dates/types";
import { CalendarIcon } from "../controls/icons";
import { markStyle } from "../projects/projectMark";
import type { RowTag } from "./rowTags";
import { dueText } from "./taskMeta";

export function TaskMetaLine({
  due,
  today,
  muted,
  tagName,
  tagLight,
  tagDark,
}: {
  due: DueValue | null;
  today: DateKey;
  /** Completed tasks show their due date without urgency. */
  muted: boolean;
} & RowTag) {
  if (due === null && tagName === null) return null;
  return (
    <div className="task-meta">
      {due !== null && (
        <span className={`due ${muted ? "muted" : dueBucket(due.date, today)}`}>
          <CalendarIcon size={13} />
          {dueText(due)}
        </span>
      )}
      {tagName !== null && (
        <span className="tag">
          {tagName}
          <span className="mark" style={markStyle({ light: tagLight, dark: tagDark })}>
            #
          </span>
        </span>
      )}
    </div>
  );
}

// One completed task: it can be un-completed, and opened in the editor.
import { memo } from "react";
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { CheckIcon } from "../controls/icons";
import { DescriptionPreview } from "../description/DescriptionPreview";
import type { RowTag } from "./rowTags";
import { completedLabel } from "./taskMeta";
import { TaskMetaLine } from "./TaskMetaLine";

export interface CompletedRowProps extends RowTag {
  task: Task;
  today: DateKey;
  onOpen: (taskId: string) => void;
  onUncomplete: (taskId: string) => void;
}

export const CompletedRow = memo(function CompletedRow({
  task,
  today,
  onOpen,
  onUncomplete,
  ...tag
}: CompletedRowProps) {
  const completed = completedLabel(task.completedAt, today);
  return (
    <li
      className="task done"
      tabIndex={0}
      data-task-id={task.id}
      onDoubleClick={() => onOpen(task.id)}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget) return;
        if (event.repeat || event.metaKey || event.ctrlKey || event.altKey || event.shiftKey)
          return;
        if (event.key === "x") {
          event.preventDefault();
          event.stopPropagation();
          onUncomplete(task.id);
        } else if (event.key === "e") {
          event.preventDefault();
          event.stopPropagation();
          onOpen(task.id);
        }
      }}
    >
      <button
        type="button"
        className="check done-check"
        aria-label={`Mark ${task.title} as not completed`}
        title="Mark as not completed"
        onClick={() => onUncomplete(task.id)}
        onDoubleClick={(event) => event.stopPropagation()}
      >
        <CheckIcon size={12} strokeWidth={2.4} />
      </button>
      <div className="task-body">
        <div className="task-title">{task.title}</div>
        {task.description !== "" && <DescriptionPreview description={task.description} />}
        <TaskMetaLine due={task.due} today={today} muted {...tag} />
      </div>
      {completed !== null && <span className="completed-at">{completed}</span>}
    </li>
  );
});

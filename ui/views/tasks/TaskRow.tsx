// One open task in a list. Memoised: a change elsewhere in the state leaves
// the rows of unchanged tasks alone, and a row selects by its task rather than
// by its place, so rows coming or going above it leave it alone too.
import { memo, useEffect, useRef } from "react";
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { CompleteButton } from "../controls/CompleteButton";
import { DescriptionPreview } from "../description/DescriptionPreview";
import type { RowTag } from "./rowTags";
import { TaskMetaLine } from "./TaskMetaLine";

export interface TaskRowProps extends RowTag {
  task: Task;
  selected: boolean;
  today: DateKey;
  onSelect: (taskId: string) => void;
  onOpen: (taskId: string) => void;
  onComplete: (taskId: string) => void;
}

export const TaskRow = memo(function TaskRow({
  task,
  selected,
  today,
  onSelect,
  onOpen,
  onComplete,
  ...tag
}: TaskRowProps) {
  const rowRef = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (selected) rowRef.current?.scrollIntoView({ block: "nearest" });
  }, [selected]);

  return (
    <li
      ref={rowRef}
      className={[
        "task",
        selected ? "selected" : "",
        task.due !== null || tag.tagName !== null ? "has-meta" : "",
        task.description !== "" ? "has-preview" : "",
      ]
        .filter(Boolean)
        .join(" ")}
      data-task-id={task.id}
      onClick={() => onSelect(task.id)}
      onDoubleClick={() => onOpen(task.id)}
    >
      <CompleteButton
        title={task.title}
        priority={task.priority}
        onComplete={() => onComplete(task.id)}
        tickSize={12}
      />
      <div className="task-body">
        <div className="task-title">{task.title}</div>
        {task.description !== "" && <DescriptionPreview description={task.description} />}
        <TaskMetaLine due={task.due} today={today} muted={false} {...tag} />
      </div>
    </li>
  );
});

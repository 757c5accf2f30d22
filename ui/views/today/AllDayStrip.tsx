// Today's tasks without a time, as chips above the grid.
import { memo, type Ref } from "react";
import type { Task } from "../../domain/entities";
import { CompleteButton } from "../controls/CompleteButton";
import { markStyle, type MarkColours } from "../projects/projectMark";
import { enterOpens } from "./enterOpens";

export interface AllDayStripProps {
  ref?: Ref<HTMLDivElement>;
  tasks: Task[];
  selectedId: string | null;
  coloursOf: (task: Task) => MarkColours | null;
  onOpen: (taskId: string) => void;
  onComplete: (taskId: string) => void;
}

export const AllDayStrip = memo(function AllDayStrip({
  ref,
  tasks,
  selectedId,
  coloursOf,
  onOpen,
  onComplete,
}: AllDayStripProps) {
  return (
    <div ref={ref} className="all-day" role="group" aria-label="All day">
      <span className="all-day-label">All day</span>
      <div className="all-day-chips">
        {tasks.map((task) => {
          const colours = coloursOf(task);
          return (
            <div
              key={task.id}
              className={task.id === selectedId ? "all-day-chip selected" : "all-day-chip"}
              role="button"
              tabIndex={0}
              data-task-id={task.id}
              style={colours ? markStyle(colours) : undefined}
              onClick={() => onOpen(task.id)}
              onKeyDown={enterOpens(() => onOpen(task.id))}
            >
              <CompleteButton
                title={task.title}
                priority={task.priority}
                onComplete={() => onComplete(task.id)}
                tickSize={10}
              />
              <span className="all-day-title">{task.title}</span>
            </div>
          );
        })}
      </div>
    </div>
  );
});

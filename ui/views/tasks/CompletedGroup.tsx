// The completed tasks of a view, newest first, twenty at a time.
import type { DateKey } from "../../dates/types";
import type { Task } from "../../domain/entities";
import { ChevronIcon } from "../controls/icons";
import { CompletedRow } from "./CompletedRow";
import type { RowTag } from "./rowTags";

export const COMPLETED_PAGE = 20;

export interface CompletedGroupProps {
  tasks: Task[];
  today: DateKey;
  collapsed: boolean;
  shownCount: number;
  tagOf: (task: Task) => RowTag;
  onToggle: () => void;
  onShowMore: () => void;
  onOpen: (taskId: string) => void;
  onUncomplete: (taskId: string) => void;
}

export function CompletedGroup({
  tasks,
  today,
  collapsed,
  shownCount,
  tagOf,
  onToggle,
  onShowMore,
  onOpen,
  onUncomplete,
}: CompletedGroupProps) {
  return (
    <section className="completed-group">
      <button
        type="button"
        className={collapsed ? "completed-head collapsed" : "completed-head"}
        aria-expanded={!collapsed}
        onClick={onToggle}
      >
        <ChevronIcon size={14} strokeWidth={2} className="chevron" />
        <span>{`Completed · ${tasks.length}`}</span>
      </button>
      {!collapsed && (
        <>
          <ul className="task-list">
            {tasks.slice(0, shownCount).map((task) => (
              <CompletedRow
                key={task.id}
                task={task}
                today={today}
                {...tagOf(task)}
                onOpen={onOpen}
                onUncomplete={onUncomplete}
              />
            ))}
          </ul>
          {tasks.length > shownCount && (
            <button type="button" className="show-more" onClick={onShowMore}>
              Show more
            </button>
          )}
        </>
      )}
    </section>
  );
}

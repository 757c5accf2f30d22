// The title of a view and, when there is something to count, its task count.
import type { ReactNode } from "react";
import { ListIcon } from "../controls/icons";
import { taskCountLabel } from "./taskMeta";

export function ViewHeader({
  title,
  count,
  children,
}: {
  title: string;
  count: number;
  children?: ReactNode;
}) {
  return (
    <header className="view-header">
      <h1 className="view-title">{title}</h1>
      {children}
      {count > 0 && (
        <p className="view-subtitle">
          <ListIcon size={14} />
          {taskCountLabel(count)}
        </p>
      )}
    </header>
  );
}

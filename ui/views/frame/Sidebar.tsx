// The sidebar: brand, "Add task", the fixed views with their counts, the
// projects, and the footer with settings and sync.
import type { ReactNode } from "react";
import type { DateKey } from "../../dates/types";
import type { State } from "../../domain/entities";
import { DayIcon, InboxIcon, PlusIcon, SettingsIcon, UpcomingIcon } from "../controls/icons";
import { SidebarPages } from "../notes/SidebarPages";
import { ProjectTree } from "../projects/ProjectTree";
import { useProjectExport } from "./useProjectExport";
import type { ViewCounts } from "./viewContent";
import { DRAG_REGION } from "./dragRegion";
import { SyncButton } from "./SyncButton";
import type { View } from "./navigation";

const brandMark = new URL("../../assets/icon.svg", import.meta.url).href;

export interface SidebarProps {
  effective: View;
  state: State;
  today: DateKey;
  counts: ViewCounts;
  onGo: (view: View) => void;
  onAddTask: () => void;
  onOpenSettings: () => void;
}

function NavItem({
  label,
  icon,
  count,
  active,
  onClick,
}: {
  label: string;
  icon: ReactNode;
  count: number;
  active: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={active ? "nav-item active" : "nav-item"}
      aria-current={active ? "page" : undefined}
      onClick={onClick}
    >
      <span className="nav-icon">{icon}</span>
      <span className="nav-label">{label}</span>
      {count > 0 && <span className="nav-count">{count}</span>}
    </button>
  );
}

export function Sidebar({
  effective,
  state,
  today,
  counts,
  onGo,
  onAddTask,
  onOpenSettings,
}: SidebarProps) {
  const exportProject = useProjectExport();
  return (
    <aside className="sidebar">
      <div className="sidebar-top" {...DRAG_REGION} />
      <div className="brand" {...DRAG_REGION}>
        <img className="brand-mark" src={brandMark} alt="" />
        <span className="brand-name">Tallyfern</span>
      </div>
      <div className="sidebar-scroll">
        <button type="button" className="add-task-button" onClick={onAddTask}>
          <span className="add-task-plus">
            <PlusIcon size={14} strokeWidth={2.4} />
          </span>
          Add task
        </button>
        <nav className="nav-group" aria-label="Views">
          <NavItem
            label="Inbox"
            icon={<InboxIcon />}
            count={counts.inbox}
            active={effective.kind === "inbox"}
            onClick={() => onGo({ kind: "inbox" })}
          />
          <NavItem
            label="Today"
            icon={<DayIcon day={Number(today.slice(8))} />}
            count={counts.today}
            active={effective.kind === "today"}
            onClick={() => onGo({ kind: "today" })}
          />
          <NavItem
            label="Upcoming"
            icon={<UpcomingIcon />}
            count={counts.upcoming}
            active={effective.kind === "upcoming"}
            onClick={() => onGo({ kind: "upcoming" })}
          />
        </nav>
        <SidebarPages
          state={state}
          currentPageId={effective.kind === "page" ? effective.id : null}
        />
        <ProjectTree
          state={state}
          currentProjectId={effective.kind === "project" ? effective.id : null}
          onOpenProject={(id) => onGo({ kind: "project", id })}
          onExportProject={(id) => void exportProject(state, id)}
        />
      </div>
      <div className="sidebar-footer">
        <button type="button" className="footer-button" onClick={onOpenSettings}>
          <SettingsIcon size={16} />
          Settings
        </button>
        <SyncButton />
      </div>
    </aside>
  );
}

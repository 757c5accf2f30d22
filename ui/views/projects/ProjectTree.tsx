// The projects part of the sidebar: favourites, the tree and the archived
// group. Adding, editing and moving projects (their dialogs and drag and drop)
// come later; the row menu offers what needs no dialog.
import { useState, type MouseEvent } from "react";
import type { Project, State } from "../../domain/entities";
import {
  archivedProjects,
  favoriteProjects,
  flattenProjectTree,
  projectTree,
} from "../../domain/projectHierarchy";
import { useTodoStore } from "../../app/useTodoStore";
import { readFlag, writeFlag } from "../controls/preferences";
import { ChevronIcon, HashIcon, MoreIcon, PlusIcon } from "../controls/icons";
import {
  MENU_BUTTON_ATTRIBUTE,
  RowActionsMenu,
  type RowMenuAnchor,
  type RowMenuItem,
} from "../controls/RowActionsMenu";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { TreeToggle } from "../controls/TreeToggle";
import { usePreferenceSet } from "../controls/usePreferenceSet";
import type { ConfirmRequest } from "../tasks/TaskListView";
import { markColours, markStyle } from "./projectMark";
import { deleteProjectMessage, openTaskCounts } from "./projectRows";

type RowList = "tree" | "fav" | "arch";

interface OpenMenu {
  projectId: string;
  list: RowList;
  anchor: RowMenuAnchor;
}

export interface ProjectTreeProps {
  state: State;
  /** The project the main area shows, if any. */
  currentProjectId: string | null;
  onOpenProject: (id: string) => void;
  onConfirm: (request: ConfirmRequest) => void;
}

function ProjectMark({ project }: { project: Project }) {
  return <HashIcon size={18} className="mark" style={markStyle(markColours(project))} />;
}

export function ProjectTree({
  state,
  currentProjectId,
  onOpenProject,
  onConfirm,
}: ProjectTreeProps) {
  const store = useTodoStore();
  const [collapsed, toggleCollapsed] = usePreferenceSet(STORAGE_KEYS.collapsedProjects);
  const [archivedOpen, setArchivedOpen] = useState(() =>
    readFlag(STORAGE_KEYS.archivedGroupOpen, "open"),
  );
  const [menu, setMenu] = useState<OpenMenu | null>(null);

  const counts = openTaskCounts(state);
  const favorites = favoriteProjects(state);
  const rows = flattenProjectTree(projectTree(state), collapsed);
  const archived = archivedProjects(state);

  // A menu goes with its project: deleted, or archived unless it is an archived row.
  const menuProject = menu && state.projects.get(menu.projectId);
  const menuStillValid =
    menu !== null &&
    menuProject !== undefined &&
    (menu.list === "arch"
      ? archived.some((project) => project.id === menu.projectId)
      : rows.some((row) => row.project.id === menu.projectId) ||
        favorites.some((project) => project.id === menu.projectId));

  const openMenu = (projectId: string, list: RowList, anchor: RowMenuAnchor) => {
    setMenu((open) =>
      open?.projectId === projectId && open.list === list ? null : { projectId, list, anchor },
    );
  };
  const fromButton =
    (projectId: string, list: RowList) => (event: MouseEvent<HTMLButtonElement>) => {
      const box = event.currentTarget.getBoundingClientRect();
      openMenu(projectId, list, {
        x: box.left,
        y: box.bottom + 4,
        right: box.right,
        returnTo: event.currentTarget,
      });
    };
  const fromPointer = (projectId: string, list: RowList) => (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    const main = event.currentTarget.querySelector<HTMLElement>(".project-main");
    setMenu({ projectId, list, anchor: { x: event.clientX, y: event.clientY, returnTo: main } });
  };

  const askDelete = (project: Project) =>
    onConfirm({
      message: deleteProjectMessage(state, project.id),
      confirmLabel: "Delete project",
      onConfirm: () => void store.deleteProject(project.id),
    });

  const menuGroups = (project: Project, list: RowList): RowMenuItem[][] => {
    const remove: RowMenuItem = {
      label: "Delete",
      danger: true,
      onSelect: () => askDelete(project),
    };
    if (list === "arch") return [[remove]];
    return [
      [
        project.favorite
          ? {
              label: "Remove from favorites",
              onSelect: () => void store.setProjectFavorite(project.id, false),
            }
          : {
              label: "Add to favorites",
              onSelect: () => void store.setProjectFavorite(project.id, true),
            },
      ],
      [{ label: "Archive", onSelect: () => void store.setProjectArchived(project.id, true) }],
      [remove],
    ];
  };

  const menuOpenOn = (projectId: string, list: RowList) =>
    menu?.projectId === projectId && menu.list === list;
  const actionsButton = (project: Project, list: RowList) => (
    <button
      type="button"
      className="icon-button more"
      aria-label={`Actions for ${project.name}`}
      title="Project actions"
      aria-haspopup="menu"
      aria-expanded={menuOpenOn(project.id, list)}
      {...{ [MENU_BUTTON_ATTRIBUTE]: "" }}
      onClick={fromButton(project.id, list)}
    >
      <MoreIcon size={16} />
    </button>
  );

  const row = (project: Project, list: RowList, depth: number, hasChildren: boolean) => {
    const count = counts.get(project.id) ?? 0;
    const current = project.id === currentProjectId;
    const expanded = menuOpenOn(project.id, list);
    return (
      <li
        key={`${list}-${project.id}`}
        className={expanded ? "project-row menu-open" : "project-row"}
        style={{ paddingLeft: 16 * (depth - 1) }}
        onContextMenu={fromPointer(project.id, list)}
      >
        {list === "tree" && (
          <TreeToggle
            name={project.name}
            hasChildren={hasChildren}
            collapsed={collapsed.has(project.id)}
            onToggle={() => toggleCollapsed(project.id)}
          />
        )}
        <button
          type="button"
          className={current ? "nav-item project-main active" : "nav-item project-main"}
          aria-current={current ? "page" : undefined}
          onClick={() => onOpenProject(project.id)}
        >
          <ProjectMark project={project} />
          <span className="nav-label">{project.name}</span>
          {count > 0 && <span className="nav-count">{count}</span>}
        </button>
        {actionsButton(project, list)}
      </li>
    );
  };

  return (
    <>
      {favorites.length > 0 && (
        <div className="sidebar-group">
          <h2 className="sidebar-heading">Favorites</h2>
          <ul className="project-list">
            {favorites.map((project) => row(project, "fav", 1, false))}
          </ul>
        </div>
      )}
      <div className="sidebar-group">
        <div className="sidebar-heading-row">
          <h2 className="sidebar-heading">Projects</h2>
          {/* The project dialog comes with project editing; until then this opens nothing. */}
          <button
            type="button"
            className="icon-button"
            aria-label="Add project"
            title="Add project"
          >
            <PlusIcon size={16} />
          </button>
        </div>
        <ul className="project-list">
          {rows.map(({ project, depth, hasChildren }) => row(project, "tree", depth, hasChildren))}
        </ul>
      </div>
      {archived.length > 0 && (
        <div className="sidebar-group">
          <button
            type="button"
            className={archivedOpen ? "archived-toggle" : "archived-toggle collapsed"}
            aria-expanded={archivedOpen}
            onClick={() => {
              writeFlag(STORAGE_KEYS.archivedGroupOpen, "open", !archivedOpen);
              setArchivedOpen(!archivedOpen);
            }}
          >
            <ChevronIcon size={14} strokeWidth={2} className="chevron" />
            <span>Archived</span>
            <span className="nav-count">{archived.length}</span>
          </button>
          {archivedOpen && (
            <ul className="project-list">
              {archived.map((project) => {
                const expanded = menuOpenOn(project.id, "arch");
                return (
                  <li
                    key={project.id}
                    className={expanded ? "project-row archived menu-open" : "project-row archived"}
                    onContextMenu={fromPointer(project.id, "arch")}
                  >
                    <span className="project-main archived-name">
                      <ProjectMark project={project} />
                      <span className="nav-label">{project.name}</span>
                    </span>
                    <button
                      type="button"
                      className="btn link small"
                      aria-label={`Restore ${project.name}`}
                      onClick={() => void store.setProjectArchived(project.id, false)}
                    >
                      Restore
                    </button>
                    {actionsButton(project, "arch")}
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
      {menu && menuStillValid && menuProject && (
        <RowActionsMenu
          name={menuProject.name}
          anchor={menu.anchor}
          groups={menuGroups(menuProject, menu.list)}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}

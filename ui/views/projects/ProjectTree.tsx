// The projects part of the sidebar: favourites, the tree with its drag and
// drop, and the archived group. Each row has an actions menu; the dialogs it
// opens live in ProjectsProvider.
import {
  memo,
  useEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
  type PointerEvent,
} from "react";
import { useTodoActions } from "../../app/todoHooks";
import type { Project, State } from "../../domain/entities";
import {
  archivedProjects,
  effectiveParent,
  favoriteProjects,
  flattenProjectTree,
  MAX_PROJECT_DEPTH,
  projectPath,
  projectTree,
} from "../../domain/projectHierarchy";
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
import { markColours, markStyle } from "./projectMark";
import { openTaskCounts } from "./projectRows";
import { useRowWindow } from "./rowWindow";
import { useProjects } from "./projectsContext";
import {
  DROP_PROJECT_ATTRIBUTE,
  DROP_ROOT_ATTRIBUTE,
  useProjectDrag,
  type DragView,
} from "./useProjectDrag";
import "./projects.css";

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
  /** Writes the project, with its sections, sub-projects and pages, as Markdown files. */
  onExportProject: (id: string) => void;
}

/** Stable for the tree's lifetime, so unchanged rows skip re-rendering. */
interface RowHandlers {
  open(id: string): void;
  toggle(id: string): void;
  menuFromButton(id: string, list: RowList, event: MouseEvent<HTMLButtonElement>): void;
  menuFromPointer(id: string, list: RowList, event: MouseEvent<HTMLElement>): void;
  press(event: PointerEvent<HTMLElement>, project: Project): void;
  restore(id: string): void;
}

export function ProjectMark({ project, size = 18 }: { project: Project; size?: number }) {
  return <HashIcon size={size} className="mark" style={markStyle(markColours(project))} />;
}

function dropClass(drag: DragView | null, projectId: string): string {
  if (!drag) return "";
  if (drag.projectId === projectId) return " dragging";
  const { target, verdict } = drag;
  if (target?.kind !== "project" || target.id !== projectId) return "";
  if (verdict.kind === "invalid") return " drop-invalid";
  return verdict.kind === "move" ? ` drop-${target.zone}` : "";
}

interface RowProps {
  project: Project;
  list: RowList;
  depth: number;
  hasChildren: boolean;
  collapsed: boolean;
  count: number;
  current: boolean;
  menuOpen: boolean;
  extraClass: string;
  handlers: RowHandlers;
}

const ProjectRow = memo(function ProjectRow({
  project,
  list,
  depth,
  hasChildren,
  collapsed,
  count,
  current,
  menuOpen,
  extraClass,
  handlers,
}: RowProps) {
  const tree = list === "tree";
  return (
    <li
      className={`project-row${menuOpen ? " menu-open" : ""}${extraClass}`}
      style={{ paddingLeft: 16 * (depth - 1) }}
      {...(tree ? { [DROP_PROJECT_ATTRIBUTE]: project.id } : {})}
      onContextMenu={(event) => handlers.menuFromPointer(project.id, list, event)}
      onPointerDown={tree ? (event) => handlers.press(event, project) : undefined}
    >
      {/* Favourites line up with the top level of the tree. */}
      {list === "fav" && <span className="tree-toggle-space" aria-hidden="true" />}
      {tree && (
        <TreeToggle
          name={project.name}
          hasChildren={hasChildren}
          collapsed={collapsed}
          onToggle={() => handlers.toggle(project.id)}
        />
      )}
      <button
        type="button"
        className={current ? "nav-item project-main active" : "nav-item project-main"}
        aria-current={current ? "page" : undefined}
        onClick={() => handlers.open(project.id)}
      >
        <ProjectMark project={project} />
        <span className="nav-label">{project.name}</span>
        {count > 0 && <span className="nav-count">{count}</span>}
      </button>
      <MoreButton project={project} list={list} menuOpen={menuOpen} handlers={handlers} />
    </li>
  );
});

function MoreButton({
  project,
  list,
  menuOpen,
  handlers,
}: {
  project: Project;
  list: RowList;
  menuOpen: boolean;
  handlers: RowHandlers;
}) {
  return (
    <button
      type="button"
      className="icon-button more"
      aria-label={`Actions for ${project.name}`}
      title="Project actions"
      aria-haspopup="menu"
      aria-expanded={menuOpen}
      {...{ [MENU_BUTTON_ATTRIBUTE]: "" }}
      onClick={(event) => handlers.menuFromButton(project.id, list, event)}
    >
      <MoreIcon size={16} />
    </button>
  );
}

function rootHighlighted(drag: DragView | null): boolean {
  return drag?.target?.kind === "root" && drag.verdict.kind === "move";
}

export function ProjectTree({
  state,
  currentProjectId,
  onOpenProject,
  onExportProject,
}: ProjectTreeProps) {
  const actions = useTodoActions();
  const projects = useProjects();
  const { collapsed, setCollapsed } = projects;
  const [archivedOpen, setArchivedOpen] = useState(() =>
    readFlag(STORAGE_KEYS.archivedGroupOpen, "open"),
  );
  const [menu, setMenu] = useState<OpenMenu | null>(null);

  const { drag, begin } = useProjectDrag(state, (id, parentId, beforeId) => {
    void actions.placeProject(id, parentId, beforeId).then(() => {
      if (parentId !== null) setCollapsed(parentId, false);
    });
  });

  const counts = openTaskCounts(state.tasks);
  // The lists read only the projects, so a change of a task keeps them.
  const projectRecords = state.projects;
  const lists = useMemo(
    () => ({
      favorites: favoriteProjects(state),
      tree: projectTree(state),
      archived: archivedProjects(state),
    }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [projectRecords],
  );
  const { favorites, archived } = lists;
  const rows = useMemo(() => flattenProjectTree(lists.tree, collapsed), [lists, collapsed]);
  const listRef = useRef<HTMLUListElement>(null);
  const shown = useRowWindow(listRef, rows.length);

  const latest = useRef({ onOpenProject, collapsed, begin });
  useEffect(() => {
    latest.current = { onOpenProject, collapsed, begin };
  });
  const handlers = useMemo<RowHandlers>(() => {
    const openMenu = (projectId: string, list: RowList, anchor: RowMenuAnchor) =>
      setMenu((open) =>
        open?.projectId === projectId && open.list === list ? null : { projectId, list, anchor },
      );
    return {
      open: (id) => latest.current.onOpenProject(id),
      toggle: (id) => setCollapsed(id, !latest.current.collapsed.has(id)),
      menuFromButton: (id, list, event) => {
        const box = event.currentTarget.getBoundingClientRect();
        openMenu(id, list, {
          x: box.left,
          y: box.bottom + 4,
          right: box.right,
          returnTo: event.currentTarget,
        });
      },
      menuFromPointer: (id, list, event) => {
        event.preventDefault();
        // An archived row's name is no button: its "more" button takes the focus back.
        const main = event.currentTarget.querySelector<HTMLElement>("button.project-main, .more");
        setMenu({
          projectId: id,
          list,
          anchor: { x: event.clientX, y: event.clientY, returnTo: main },
        });
      },
      press: (event, project) => {
        if ((event.target as Element).closest(".tree-toggle, .more")) return;
        latest.current.begin(event, project.id, project.name);
      },
      restore: (id) => void actions.setProjectArchived(id, false),
    };
  }, [actions, setCollapsed]);

  // A menu goes with its project: deleted, or archived unless it is an archived row.
  const menuProject = menu ? state.projects.get(menu.projectId) : undefined;
  const menuStillValid =
    menu !== null &&
    menuProject !== undefined &&
    (menu.list === "arch"
      ? archived.some((project) => project.id === menu.projectId)
      : rows.some((row) => row.project.id === menu.projectId) ||
        favorites.some((project) => project.id === menu.projectId));

  const menuGroups = (project: Project, open: OpenMenu): RowMenuItem[][] => {
    const returnTo = open.anchor.returnTo ?? null;
    const remove: RowMenuItem = {
      label: "Delete",
      danger: true,
      onSelect: () => projects.askDelete(project.id, returnTo),
    };
    if (open.list === "arch") return [[remove]];
    const parentId = effectiveParent(state, project);
    const depth = projectPath(state, project.id).length;
    return [
      [
        {
          label: "Add project above",
          onSelect: () =>
            projects.openAdd(parentId, returnTo, { where: "above", referenceId: project.id }),
        },
        {
          label: "Add project below",
          onSelect: () =>
            projects.openAdd(parentId, returnTo, { where: "below", referenceId: project.id }),
        },
        ...(depth < MAX_PROJECT_DEPTH
          ? [{ label: "Add sub-project", onSelect: () => projects.openAdd(project.id, returnTo) }]
          : []),
      ],
      [
        { label: "Edit", onSelect: () => projects.openEdit(project.id, returnTo) },
        project.favorite
          ? {
              label: "Remove from favorites",
              onSelect: () => void actions.setProjectFavorite(project.id, false),
            }
          : {
              label: "Add to favorites",
              onSelect: () => void actions.setProjectFavorite(project.id, true),
            },
      ],
      [
        { label: "Move to…", onSelect: () => projects.openMove(project.id, returnTo) },
        { label: "Export as Markdown…", onSelect: () => onExportProject(project.id) },
      ],
      [{ label: "Archive", onSelect: () => void actions.setProjectArchived(project.id, true) }],
      [remove],
    ];
  };

  const menuOpenOn = (projectId: string, list: RowList) =>
    menu?.projectId === projectId && menu.list === list;

  const row = (project: Project, list: RowList, depth: number, hasChildren: boolean) => (
    <ProjectRow
      key={project.id}
      project={project}
      list={list}
      depth={depth}
      hasChildren={hasChildren}
      collapsed={collapsed.has(project.id)}
      count={counts.get(project.id) ?? 0}
      current={project.id === currentProjectId}
      menuOpen={menuOpenOn(project.id, list)}
      extraClass={list === "tree" ? dropClass(drag, project.id) : ""}
      handlers={handlers}
    />
  );

  const rootClass = rootHighlighted(drag) ? " drop-root-active" : "";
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
        <div className={`sidebar-heading-row${rootClass}`} {...{ [DROP_ROOT_ATTRIBUTE]: "" }}>
          <h2 className="sidebar-heading">Projects</h2>
          <button
            type="button"
            className="icon-button"
            aria-label="Add project"
            title="Add project"
            onClick={(event) => projects.openAdd(null, event.currentTarget)}
          >
            <PlusIcon size={16} />
          </button>
        </div>
        <ul className="project-list" ref={listRef} style={shown.style}>
          {rows
            .slice(shown.start, shown.end)
            .map(({ project, depth, hasChildren }) => row(project, "tree", depth, hasChildren))}
        </ul>
        {drag && (
          <div className={`drop-root-strip${rootClass}`} {...{ [DROP_ROOT_ATTRIBUTE]: "" }}>
            Drop here for top level
          </div>
        )}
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
                const open = menuOpenOn(project.id, "arch");
                return (
                  <li
                    key={project.id}
                    className={open ? "project-row archived menu-open" : "project-row archived"}
                    onContextMenu={(event) => handlers.menuFromPointer(project.id, "arch", event)}
                  >
                    <span className="tree-toggle-space" aria-hidden="true" />
                    <span className="project-main archived-name">
                      <ProjectMark project={project} />
                      <span className="nav-label">{project.name}</span>
                    </span>
                    <button
                      type="button"
                      className="btn link small"
                      aria-label={`Restore ${project.name}`}
                      onClick={() => handlers.restore(project.id)}
                    >
                      Restore
                    </button>
                    <MoreButton project={project} list="arch" menuOpen={open} handlers={handlers} />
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
          groups={menuGroups(menuProject, menu)}
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}

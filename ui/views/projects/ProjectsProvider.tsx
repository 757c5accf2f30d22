// Holds the project dialogs (add and edit, move, delete) and the collapsed
// rows of the sidebar tree for everything inside it. A dialog closes by itself
// when its project is deleted, and the edit and move dialogs when it is archived.
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import type { State } from "../../domain/entities";
import {
  effectiveParent,
  isProjectUnavailable,
  projectChildren,
} from "../../domain/projectHierarchy";
import { ConfirmDialog } from "../controls/ConfirmDialog";
import { lazyView } from "../controls/lazyView";
import { readSet, writeSet } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import type { ProjectFields } from "./ProjectDialog";
import { deleteProjectMessage } from "./projectRows";
import { ProjectsContext, type Placement, type ProjectsControl } from "./projectsContext";

const MoveProjectDialog = lazyView(() =>
  import("./MoveProjectDialog").then((m) => m.MoveProjectDialog),
).View;
const ProjectDialog = lazyView(() => import("./ProjectDialog").then((m) => m.ProjectDialog)).View;

type Dialog =
  | { kind: "add"; parentId: string | null; placement?: Placement; returnTo: HTMLElement | null }
  | { kind: "edit"; projectId: string; returnTo: HTMLElement | null }
  | { kind: "move"; projectId: string; returnTo: HTMLElement | null }
  | { kind: "delete"; projectId: string; returnTo: HTMLElement | null };

function isActive(state: State, id: string): boolean {
  return state.projects.has(id) && !isProjectUnavailable(state, id);
}

/** For "above", the reference; for "below", the sibling after it (null: the end). */
function siblingBefore(state: State, placement: Placement, parentId: string | null) {
  if (placement.where === "above") return placement.referenceId;
  const siblings = projectChildren(state).get(parentId) ?? [];
  const at = siblings.findIndex((project) => project.id === placement.referenceId);
  return siblings[at + 1]?.id ?? null;
}

export function ProjectsProvider({ children }: { children: ReactNode }) {
  const actions = useTodoActions();
  const state = useTodoState((fields) => fields.state);
  const [collapsed, setCollapsedSet] = useState<ReadonlySet<string>>(() =>
    readSet(STORAGE_KEYS.collapsedProjects),
  );
  const [dialog, setDialog] = useState<Dialog | null>(null);

  const setCollapsed = useCallback((id: string, on: boolean) => {
    setCollapsedSet((was) => {
      if (was.has(id) === on) return was;
      const next = new Set(was);
      if (on) next.add(id);
      else next.delete(id);
      writeSet(STORAGE_KEYS.collapsedProjects, next);
      return next;
    });
  }, []);

  const control: ProjectsControl = useMemo(
    () => ({
      collapsed,
      setCollapsed,
      openAdd: (parentId, returnTo, placement) =>
        setDialog({ kind: "add", parentId, placement, returnTo }),
      openEdit: (projectId, returnTo) => setDialog({ kind: "edit", projectId, returnTo }),
      openMove: (projectId, returnTo) => setDialog({ kind: "move", projectId, returnTo }),
      askDelete: (projectId, returnTo) => setDialog({ kind: "delete", projectId, returnTo }),
    }),
    [collapsed, setCollapsed],
  );

  const close = () => {
    dialog?.returnTo?.focus();
    setDialog(null);
  };

  const submit = async (fields: ProjectFields): Promise<boolean> => {
    if (dialog?.kind === "edit") {
      const project = state.projects.get(dialog.projectId);
      if (!project) return false;
      const patch: { name?: string; description?: string; color?: string | null } = {};
      if (fields.name !== project.name) patch.name = fields.name;
      if (fields.description !== project.description) patch.description = fields.description;
      if (fields.color !== project.color) patch.color = fields.color;
      if (Object.keys(patch).length > 0 && !(await actions.updateProject(project.id, patch))) {
        return false;
      }
      if (fields.parentId !== effectiveParent(state, project)) {
        return actions.moveProject(project.id, fields.parentId);
      }
      return true;
    }
    if (dialog?.kind !== "add") return false;
    if (fields.parentId !== null) setCollapsed(fields.parentId, false);
    const options = { color: fields.color, description: fields.description };
    const { placement } = dialog;
    const reference = placement && state.projects.get(placement.referenceId);
    if (placement && reference && !reference.deleted && fields.parentId === dialog.parentId) {
      const beforeId = siblingBefore(state, placement, fields.parentId);
      return actions.addProject(fields.name, fields.parentId, { ...options, beforeId });
    }
    return actions.addProject(fields.name, fields.parentId, options);
  };

  // Deleted: every dialog goes; archived: all but the delete confirmation.
  let shown = dialog;
  if (shown && shown.kind !== "add") {
    const project = state.projects.get(shown.projectId);
    const gone = !project || project.deleted;
    if (gone || (shown.kind !== "delete" && !isActive(state, shown.projectId))) shown = null;
  }
  // Dropped for good, so a restored project does not bring its dialog back.
  if (dialog !== null && shown === null) setDialog(null);

  return (
    <ProjectsContext value={control}>
      {children}
      {(shown?.kind === "add" || shown?.kind === "edit") && (
        <ProjectDialog
          state={state}
          editId={shown.kind === "edit" ? shown.projectId : undefined}
          parentId={shown.kind === "add" ? shown.parentId : null}
          onSubmit={submit}
          onClose={close}
        />
      )}
      {shown?.kind === "move" && (
        <MoveProjectDialog
          state={state}
          projectId={shown.projectId}
          onMove={(parentId) => void actions.moveProject(shown.projectId, parentId)}
          onClose={close}
        />
      )}
      {shown?.kind === "delete" && (
        <ConfirmDialog
          message={deleteProjectMessage(state, shown.projectId)}
          confirmLabel="Delete project"
          onCancel={close}
          onConfirm={() => {
            setDialog(null);
            void actions.deleteProject(shown.projectId);
          }}
        />
      )}
    </ProjectsContext>
  );
}

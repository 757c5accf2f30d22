// Moving a project under another parent, or to the top level.
import type { State } from "../../domain/entities";
import { effectiveParent, projectParentChoices } from "../../domain/projectHierarchy";
import { TreeChoiceDialog } from "../controls/TreeChoiceDialog";

export interface MoveProjectDialogProps {
  state: State;
  projectId: string;
  onMove: (parentId: string | null) => void;
  onClose: () => void;
}

export function MoveProjectDialog({ state, projectId, onMove, onClose }: MoveProjectDialogProps) {
  const project = state.projects.get(projectId);
  return (
    <TreeChoiceDialog
      title="Move project"
      question={`New parent for "${project?.name ?? ""}"`}
      noneLabel="No parent"
      choices={projectParentChoices(state, projectId).map(
        ({ project: choice, depth, disabled }) => ({
          id: choice.id,
          label: choice.name,
          depth,
          disabled,
        }),
      )}
      current={project ? effectiveParent(state, project) : null}
      submitLabel="Save"
      onChoose={onMove}
      onClose={onClose}
    />
  );
}

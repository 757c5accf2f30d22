// Choosing the project a root page (with its sub-pages) belongs to.
import type { State } from "../../domain/entities";
import { pageDescendants } from "../../domain/pageHierarchy";
import { flattenProjectTree, projectTree } from "../../domain/projectHierarchy";
import { TreeChoiceDialog } from "../controls/TreeChoiceDialog";
import { rawPageTitle, subPagesNote } from "./pageWords";

export interface PageHomeDialogProps {
  state: State;
  pageId: string;
  onMove: (projectId: string | null) => void;
  onClose: () => void;
}

export function PageHomeDialog({ state, pageId, onMove, onClose }: PageHomeDialogProps) {
  const page = state.pages.get(pageId);
  const current = page?.projectId ?? null;
  return (
    <TreeChoiceDialog
      title="Move to project"
      question={`Home for "${rawPageTitle(page)}"`}
      noneLabel="Pages (no project)"
      choices={flattenProjectTree(projectTree(state)).map(({ project, depth }) => ({
        id: project.id,
        label: project.name,
        depth,
      }))}
      current={current}
      note={subPagesNote(pageDescendants(state, pageId).length)}
      submitLabel="Move"
      onChoose={(projectId) => {
        if (projectId !== current) onMove(projectId);
      }}
      onClose={onClose}
    />
  );
}

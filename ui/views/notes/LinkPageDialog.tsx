// Showing a root page in more projects: one check box per active project.
import { useState, type FormEvent } from "react";
import type { State } from "../../domain/entities";
import { linkedProjectsOfPage } from "../../domain/pageHierarchy";
import { flattenProjectTree, projectTree } from "../../domain/projectHierarchy";
import { DialogActions, ModalDialog } from "../controls/ModalDialog";
import { ProjectMark } from "../projects/ProjectTree";
import { linkChanges, rawPageTitle, type LinkChanges } from "./pageWords";

export interface LinkPageDialogProps {
  state: State;
  pageId: string;
  /** Writes the changes one after another; the dialog closes when it resolves. */
  onSave: (changes: LinkChanges) => Promise<void>;
  onClose: () => void;
}

export function LinkPageDialog({ state, pageId, onSave, onClose }: LinkPageDialogProps) {
  const page = state.pages.get(pageId);
  const home = page?.projectId ?? null;
  const rows = flattenProjectTree(projectTree(state));
  const [before] = useState(() => new Set(linkedProjectsOfPage(state, pageId)));
  const [ticked, setTicked] = useState<ReadonlySet<string>>(before);
  const [saving, setSaving] = useState(false);

  const toggle = (id: string, on: boolean) =>
    setTicked((was) => {
      const next = new Set(was);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    setSaving(true);
    const listed = rows.map((row) => row.project.id);
    await onSave(linkChanges(before, ticked, home, listed));
    onClose();
  };

  return (
    <ModalDialog
      title="Link to project"
      onCancel={onClose}
      focusables="input:not(:disabled), button"
      initialFocus="input:not(:disabled), .btn.primary"
      className="link-dialog"
    >
      <form onSubmit={(event) => void submit(event)}>
        <p className="dialog-note">
          Show &quot;{rawPageTitle(page)}&quot; in these projects too. It stays one page: edits show
          everywhere.
        </p>
        <fieldset className="link-projects">
          <legend className="dialog-label">Projects</legend>
          {rows.length === 0 && <p className="dialog-note">No projects yet.</p>}
          {rows.map(({ project, depth }) => {
            const isHome = project.id === home;
            return (
              <label
                key={project.id}
                className="link-project"
                style={{ paddingLeft: 8 + 18 * (depth - 1) }}
              >
                <input
                  type="checkbox"
                  checked={isHome || ticked.has(project.id)}
                  disabled={isHome}
                  onChange={(event) => toggle(project.id, event.target.checked)}
                />
                <ProjectMark project={project} size={16} />
                <span className="link-project-name">{project.name}</span>
                {isHome && <span className="link-home">Home</span>}
              </label>
            );
          })}
        </fieldset>
        <DialogActions onCancel={onClose} submitLabel="Save" submitDisabled={saving} />
      </form>
    </ModalDialog>
  );
}

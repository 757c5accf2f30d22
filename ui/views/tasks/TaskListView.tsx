// The task list of the Inbox and of a project's tasks: quick add, the
// unsectioned tasks, the sections, and the completed group.
import "./taskList.css";
import { useMemo, useState, type RefObject } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import type { ConfirmRequest } from "../controls/confirmRequest";
import { readFlag, writeFlag } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { PlusIcon } from "../controls/icons";
import { CompletedGroup, COMPLETED_PAGE } from "./CompletedGroup";
import { EmptyState } from "./EmptyState";
import { InlineAddField } from "./InlineAddField";
import { KeyHint } from "./KeyHint";
import { QuickAddCard } from "./QuickAddCard";
import type { EntrySlot } from "./quickAddEntry";
import { rowTagLookup } from "./rowTags";
import { SectionGroup } from "./SectionGroup";
import { TaskRows } from "./TaskRows";
import { clampedSelection, type ListViewProps } from "./listContent";

export interface TaskListViewProps extends ListViewProps {
  /** Null for the Inbox. */
  projectId: string | null;
  /** The view's quick-add entry, which only the card reads. */
  entry: EntrySlot;
  quickAddRef: RefObject<HTMLInputElement | null>;
  onToggleSection: (sectionId: string) => void;
  onConfirm: (request: ConfirmRequest) => void;
}

export function TaskListView(props: TaskListViewProps) {
  const { projectId, content, selection, handlers } = props;
  const state = useTodoState((fields) => fields.state);
  const today = useTodoState((fields) => fields.today);
  const ready = useTodoState((fields) => fields.ready);
  const actions = useTodoActions();
  const [completedCollapsed, setCompletedCollapsed] = useState(() =>
    readFlag(STORAGE_KEYS.completedCollapsed, "collapsed"),
  );
  // Forms of this view; the frame remounts the view on every navigation, which resets them.
  const [addingTo, setAddingTo] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [addingSection, setAddingSection] = useState(false);
  const [completedShown, setCompletedShown] = useState(COMPLETED_PAGE);

  // The tags read only the projects, so a change of a task keeps the lookup.
  const projects = state.projects;
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const tagOf = useMemo(() => rowTagLookup(state, projectId), [projects, projectId]);
  const shown = clampedSelection(content, selection);
  const completed = content.completed ?? [];
  const empty =
    content.visible.length === 0 &&
    (projectId === null || content.sections.length === 0) &&
    !addingSection;

  let nextIndex = content.unsectioned.length;
  return (
    <>
      <QuickAddCard
        entry={props.entry}
        viewProjectId={projectId}
        state={state}
        today={today}
        inputRef={props.quickAddRef}
      />
      <TaskRows
        tasks={content.unsectioned}
        firstIndex={0}
        selection={shown}
        today={today}
        tagOf={tagOf}
        handlers={handlers}
      />
      {projectId !== null &&
        content.sections.map((section) => {
          const firstIndex = nextIndex;
          if (!section.collapsed) nextIndex += section.tasks.length;
          const id = section.section.id;
          return (
            <SectionGroup
              key={id}
              content={section}
              firstIndex={firstIndex}
              selection={shown}
              today={today}
              tagOf={tagOf}
              handlers={handlers}
              adding={addingTo === id}
              renaming={renaming === id}
              onToggle={() => props.onToggleSection(id)}
              onStartAdding={() => setAddingTo(id)}
              onStopAdding={() => setAddingTo(null)}
              onStartRenaming={() => setRenaming(id)}
              onStopRenaming={() => setRenaming(null)}
              onAdd={(text) => actions.quickAdd(text, projectId, id, null)}
              onRename={(name) => actions.renameSection(id, name)}
              onDelete={() =>
                props.onConfirm({
                  message: `Delete section "${section.section.name}"? Its tasks stay in the project.`,
                  confirmLabel: "Delete section",
                  onConfirm: () => void actions.deleteSection(id),
                })
              }
            />
          );
        })}
      {projectId !== null &&
        (addingSection ? (
          <InlineAddField
            placeholder="Section name"
            label="New section name"
            className="section-add"
            onSubmit={(name) => actions.addSection(projectId, name)}
            onClose={() => setAddingSection(false)}
          />
        ) : (
          <button
            type="button"
            className="add-row add-section"
            onClick={() => setAddingSection(true)}
          >
            <PlusIcon size={16} />
            Add section
          </button>
        ))}
      {completed.length > 0 && (
        <CompletedGroup
          tasks={completed}
          today={today}
          collapsed={completedCollapsed}
          shownCount={completedShown}
          tagOf={tagOf}
          onToggle={() => {
            writeFlag(STORAGE_KEYS.completedCollapsed, "collapsed", !completedCollapsed);
            setCompletedCollapsed(!completedCollapsed);
          }}
          onShowMore={() => setCompletedShown((count) => count + COMPLETED_PAGE)}
          onOpen={handlers.onOpen}
          onUncomplete={(id) => void actions.uncomplete(id)}
        />
      )}
      {empty ? <EmptyState ready={ready} /> : <KeyHint />}
    </>
  );
}

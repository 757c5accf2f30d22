// The body of the main area for the view shown.
import type { RefObject } from "react";
import type { DateKey } from "../../dates/types";
import type { State } from "../../domain/entities";
import { DueListView } from "../tasks/DueListView";
import type { QuickAddEntry } from "../tasks/quickAddEntry";
import { TaskListView, type ConfirmRequest } from "../tasks/TaskListView";
import type { RowHandlers } from "../tasks/TaskRows";
import { ViewHeader } from "../tasks/ViewHeader";
import type { ListContent } from "../tasks/viewContent";
import type { View } from "./navigation";
import { displayedPageTitle } from "./pageTitle";

export interface MainViewProps {
  view: View;
  content: ListContent;
  state: State;
  today: DateKey;
  ready: boolean;
  selection: number;
  handlers: RowHandlers;
  onUncomplete: (taskId: string) => void;
  entry: QuickAddEntry;
  onEntryChange: (change: (entry: QuickAddEntry) => QuickAddEntry) => void;
  quickAddRef: RefObject<HTMLInputElement | null>;
  onToggleSection: (sectionId: string) => void;
  completedCollapsed: boolean;
  onToggleCompleted: () => void;
  onConfirm: (request: ConfirmRequest) => void;
}

export function MainView(props: MainViewProps) {
  const { view, content, state, today, ready, selection, handlers } = props;
  switch (view.kind) {
    case "inbox":
    case "project": {
      const project = view.kind === "project" ? state.projects.get(view.id) : undefined;
      return (
        <>
          <ViewHeader title={project?.name ?? "Inbox"} count={content.openCount}>
            {project && project.description.trim() !== "" && (
              // The project dialog comes with project editing; until then this opens nothing.
              <button type="button" className="project-description" title="Edit project">
                {project.description}
              </button>
            )}
          </ViewHeader>
          {/* A project's "Tasks" / "Notes" tab strip goes here, with the project's pages. */}
          <TaskListView {...props} projectId={project?.id ?? null} />
        </>
      );
    }
    case "today":
    case "upcoming":
      return (
        <>
          <ViewHeader
            title={view.kind === "today" ? "Today" : "Upcoming"}
            count={content.openCount}
          />
          <DueListView
            content={content}
            state={state}
            today={today}
            ready={ready}
            selection={selection}
            handlers={handlers}
            showEmptyState={view.kind === "today"}
          />
        </>
      );
    case "page":
      // The page document and its editor come with the page view.
      return (
        <header className="view-header">
          <h1 className="view-title">
            {displayedPageTitle(state.pages.get(view.id)?.title ?? "")}
          </h1>
        </header>
      );
  }
}

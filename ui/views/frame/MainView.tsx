// The body of the main area for the view shown.
import { DueListView } from "../tasks/DueListView";
import { TaskListView, type TaskListViewProps } from "../tasks/TaskListView";
import { ViewHeader } from "../tasks/ViewHeader";
import type { View } from "./navigation";
import { displayedPageTitle } from "./pageTitle";

export interface MainViewProps extends Omit<TaskListViewProps, "projectId"> {
  view: View;
}

export function MainView(props: MainViewProps) {
  const { view, content, state } = props;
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
          <DueListView {...props} showEmptyState={view.kind === "today"} />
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

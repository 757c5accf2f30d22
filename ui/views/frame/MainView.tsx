// The body of the main area for the view shown.
import type { RefObject } from "react";
import { useTodoState } from "../../app/todoHooks";
import { lazyView } from "../controls/lazyView";
import { ProjectTabs } from "../notes/ProjectTabs";
import { useProjects } from "../projects/projectsContext";
import { TaskListView, type TaskListViewProps } from "../tasks/TaskListView";
import { ViewHeader } from "../tasks/ViewHeader";
import type { View } from "./navigation";

const Today = lazyView(() => import("../today/TodayView").then((m) => m.TodayView));
const Upcoming = lazyView(() => import("../upcoming/UpcomingView").then((m) => m.UpcomingView));
const Page = lazyView(() => import("../notes/PageMain").then((m) => m.PageMain));

/** Loads the chunk of a view that has one ahead of its first render; settles either way. */
export async function prefetchView(view: View): Promise<void> {
  const lazy = { today: Today, upcoming: Upcoming, page: Page, inbox: null, project: null }[
    view.kind
  ];
  await lazy?.prefetch().catch(() => undefined);
}

export interface MainViewProps extends Omit<TaskListViewProps, "projectId"> {
  view: View;
  /** Set by Today and Upcoming: what quick add means there. */
  viewAddRef: RefObject<(() => void) | null>;
}

export function MainView(props: MainViewProps) {
  const { view, content } = props;
  const state = useTodoState((fields) => fields.state);
  const projects = useProjects();
  switch (view.kind) {
    case "inbox":
    case "project": {
      const project = view.kind === "project" ? state.projects.get(view.id) : undefined;
      return (
        <>
          <ViewHeader title={project?.name ?? "Inbox"} count={content.openCount}>
            {project && project.description.trim() !== "" && (
              <button
                type="button"
                className="project-description"
                title="Edit project"
                onClick={(event) => projects.openEdit(project.id, event.currentTarget)}
              >
                {project.description}
              </button>
            )}
          </ViewHeader>
          {project ? (
            <ProjectTabs
              projectId={project.id}
              tasks={<TaskListView {...props} projectId={project.id} />}
            />
          ) : (
            <TaskListView {...props} projectId={null} />
          )}
        </>
      );
    }
    case "today":
      return (
        <Today.View
          selection={props.selection}
          handlers={props.handlers}
          addRef={props.viewAddRef}
        />
      );
    case "upcoming":
      return (
        <Upcoming.View
          selection={props.selection}
          handlers={props.handlers}
          addRef={props.viewAddRef}
        />
      );
    case "page":
      return <Page.View pageId={view.id} />;
  }
}

// The bar above every view: back, forward, and where the view sits.
import type { State } from "../../domain/entities";
import { pagePath } from "../../domain/pageHierarchy";
import { projectPath } from "../../domain/projectHierarchy";
import { ArrowLeftIcon, ArrowRightIcon } from "../controls/icons";
import { DRAG_REGION, NO_DRAG } from "./dragRegion";
import type { View } from "./navigation";
import { displayedPageTitle } from "./pageTitle";
import { SidebarToggle } from "./SidebarToggle";

export interface TopBarProps {
  effective: View;
  state: State;
  canGoBack: boolean;
  canGoForward: boolean;
  onStep: (step: -1 | 1) => void;
  onGo: (view: View) => void;
}

interface Crumb {
  key: string;
  label: string;
  view?: View;
}

/** The trail's buttons and texts, each followed by "/", and the view's own name after them. */
function crumbsOf(
  view: View,
  state: State,
): { label: string; crumbs: Crumb[]; current: string } | null {
  const projectCrumbs = (projectId: string, includeSelf: boolean): Crumb[] => {
    const path = projectPath(state, projectId);
    return (includeSelf ? path : path.slice(0, -1)).map((project) => ({
      key: project.id,
      label: project.name,
      view: { kind: "project", id: project.id },
    }));
  };
  if (view.kind === "project") {
    return {
      label: "Parent projects",
      crumbs: [{ key: "root", label: "My Projects" }, ...projectCrumbs(view.id, false)],
      current: state.projects.get(view.id)?.name ?? "",
    };
  }
  if (view.kind === "page") {
    const page = state.pages.get(view.id);
    const home = page?.projectId ?? null;
    const start: Crumb[] =
      home === null || !state.projects.has(home)
        ? [{ key: "pages", label: "Pages" }]
        : [{ key: "root", label: "My Projects" }, ...projectCrumbs(home, true)];
    const ancestors = pagePath(state, view.id)
      .slice(0, -1)
      .map((ancestor) => ({
        key: ancestor.id,
        label: displayedPageTitle(ancestor.title),
        view: { kind: "page", id: ancestor.id } as View,
      }));
    return {
      label: "Page path",
      crumbs: [...start, ...ancestors],
      current: displayedPageTitle(page?.title ?? ""),
    };
  }
  return null;
}

export function TopBar({ effective, state, canGoBack, canGoForward, onStep, onGo }: TopBarProps) {
  const path = crumbsOf(effective, state);
  return (
    <div className="top-bar" {...DRAG_REGION}>
      <SidebarToggle />
      <button
        type="button"
        className="icon-button nav-arrow"
        aria-label="Back"
        title="Back"
        aria-disabled={!canGoBack}
        {...NO_DRAG}
        onClick={() => canGoBack && onStep(-1)}
      >
        <ArrowLeftIcon size={16} />
      </button>
      <button
        type="button"
        className="icon-button nav-arrow"
        aria-label="Forward"
        title="Forward"
        aria-disabled={!canGoForward}
        {...NO_DRAG}
        onClick={() => canGoForward && onStep(1)}
      >
        <ArrowRightIcon size={16} />
      </button>
      {path && (
        <nav className="breadcrumb" aria-label={path.label}>
          {path.crumbs.map((crumb) => (
            <span key={crumb.key} className="crumb">
              {crumb.view ? (
                <button
                  type="button"
                  className="crumb-link"
                  title={crumb.label}
                  {...NO_DRAG}
                  onClick={() => crumb.view && onGo(crumb.view)}
                >
                  {crumb.label}
                </button>
              ) : (
                <span className="crumb-text">{crumb.label}</span>
              )}
              <span className="crumb-separator" aria-hidden="true">
                /
              </span>
            </span>
          ))}
          <span className="crumb-text crumb-current" aria-current="page" title={path.current}>
            {path.current}
          </span>
        </nav>
      )}
    </div>
  );
}

// A page with its editor, as the Notes pane and the main area show it. The
// editor loads on first use.
import { lazy, Suspense } from "react";
import type { PageViewProps } from "../pages/PageView";

const PageView = lazy(() =>
  import("../pages/PageView").then((module) => ({ default: module.PageView })),
);

export function PagePane(props: PageViewProps) {
  return (
    <Suspense fallback={<p className="page-loading">Loading…</p>}>
      <PageView {...props} />
    </Suspense>
  );
}

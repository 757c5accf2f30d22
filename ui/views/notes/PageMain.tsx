// A page shown as the main view: its places open here or in a project's notes.
import { usePages } from "./pagesContext";
import { PagePane } from "./PagePane";
import "./notes.css";

export function PageMain({ pageId }: { pageId: string }) {
  const pages = usePages();
  return (
    <div className="page-main-view">
      <PagePane
        key={pageId}
        pageId={pageId}
        autoFocusTitle={pages.titleFocus === pageId}
        iconRequest={pages.iconRequest?.pageId === pageId ? pages.iconRequest.counter : 0}
        onOpenPage={pages.openPage}
        onAddSubPage={(id) => void pages.createPage({ parentId: id, notesProjectId: null })}
        onOpenPlace={(place) => pages.openPlace(pageId, place)}
        onLink={pages.openLinkDialog}
      />
    </div>
  );
}

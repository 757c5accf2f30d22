// The link opener that every view gets: page URLs open the page, other links
// go to the system, and clicks on links anywhere in the window come here.
import { useCallback, useEffect, type RefObject } from "react";
import type { State } from "../../domain/entities";
import { isPageDead } from "../../domain/pageHierarchy";
import { interceptLinkClicks } from "../links/interceptLinkClicks";
import type { LinkOpener } from "../links/linkOpenerContext";
import { openLink } from "../links/openLink";

export interface LinkTarget {
  state: State;
  openPage(id: string): void;
  notify(text: string): void;
}

/** Reads the target at each opening, so the opener itself never changes. */
export function useLinkOpener(target: RefObject<LinkTarget>): LinkOpener {
  const linkOpener: LinkOpener = useCallback(
    (text) =>
      openLink(text, {
        pageExists: (id) =>
          target.current.state.pages.has(id) && !isPageDead(target.current.state, id),
        openPage: (id) => target.current.openPage(id),
        openExternal: (url) =>
          import("../links/externalOpener").then((opener) => opener.openExternally(url)),
        notify: (text) => target.current.notify(text),
      }),
    [target],
  );
  useEffect(() => interceptLinkClicks((href) => void linkOpener(href)), [linkOpener]);
  return linkOpener;
}

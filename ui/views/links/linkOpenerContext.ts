// The app's one link opener, provided by the frame to every view.
import { createContext, useContext } from "react";
import type { LinkKind } from "./openLink";

export type LinkOpener = (text: unknown) => LinkKind;

export const LinkOpenerContext = createContext<LinkOpener>(() => ({ kind: "ignore" }));

export function useLinkOpener(): LinkOpener {
  return useContext(LinkOpenerContext);
}

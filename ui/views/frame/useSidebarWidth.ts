// The sidebar's width as the frame shows it: the stored choice, narrowed to
// what the window allows, or the width being dragged to.
import { useEffect, useState } from "react";
import {
  applySidebarWidth,
  clampSidebarWidth,
  readSidebarWidth,
  storeSidebarWidth,
} from "./sidebarWidth";

export interface SidebarWidth {
  width: number;
  windowWidth: number;
  /** Shows a width for now, or the chosen one again for null. */
  preview(width: number | null): void;
  /** Keeps the width as the user's choice. */
  choose(width: number): void;
}

export function useSidebarWidth(): SidebarWidth {
  // The stored width is what the user chose; the window may show it narrower for now.
  const [chosenWidth, setChosenWidth] = useState(readSidebarWidth);
  const [previewWidth, setPreviewWidth] = useState<number | null>(null);
  const [windowWidth, setWindowWidth] = useState(() => window.innerWidth);
  const width = previewWidth ?? clampSidebarWidth(chosenWidth, windowWidth);
  useEffect(() => applySidebarWidth(width), [width]);
  useEffect(() => {
    const onResize = () => setWindowWidth(window.innerWidth);
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return {
    width,
    windowWidth,
    preview: setPreviewWidth,
    choose: (chosen) => {
      setPreviewWidth(null);
      setChosenWidth(chosen);
      storeSidebarWidth(chosen);
    },
  };
}

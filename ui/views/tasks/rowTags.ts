// The project tag of each row, worked out once per project and render.
import type { State, Task } from "../../domain/entities";
import { markColours } from "../projects/projectMark";
import { projectTagName } from "./taskMeta";

export interface RowTag {
  tagName: string | null;
  tagLight: string;
  tagDark: string;
}

const NO_TAG: RowTag = { tagName: null, tagLight: "", tagDark: "" };

/** No tag inside the project's own view, nor for a project that does not exist. */
export function rowTagLookup(state: State, viewProjectId: string | null): (task: Task) => RowTag {
  const cache = new Map<string, RowTag>();
  return (task) => {
    const id = task.projectId;
    if (id === null || id === viewProjectId) return NO_TAG;
    let tag = cache.get(id);
    if (!tag) {
      const project = state.projects.get(id);
      const name = project ? projectTagName(state, id) : null;
      const colours = project ? markColours(project) : { light: "", dark: "" };
      tag =
        name === null ? NO_TAG : { tagName: name, tagLight: colours.light, tagDark: colours.dark };
      cache.set(id, tag);
    }
    return tag;
  };
}

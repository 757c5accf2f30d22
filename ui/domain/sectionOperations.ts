// Writing sections. A deleted section's tasks keep their `sectionId` and are
// listed as unsectioned.
import { write, type OperationContext } from "./operationContext";
import { requireLiveProject, requireSection, requireText } from "./operationChecks";

const NAME_REQUIRED = "Section name is required";

/** Archived projects take sections too. */
export async function addSection(
  context: OperationContext,
  projectId: string,
  name: string,
): Promise<string> {
  const trimmed = requireText(name, NAME_REQUIRED);
  requireLiveProject(await context.state(), projectId);
  const id = context.newId();
  await write(
    context,
    context
      .batch()
      .set("section", id, "name", trimmed)
      .set("section", id, "projectId", projectId)
      .set("section", id, "createdAt", context.timestamp())
      .set("section", id, "deleted", false),
  );
  return id;
}

/** Written even when unchanged. */
export async function renameSection(
  context: OperationContext,
  id: string,
  name: string,
): Promise<void> {
  const trimmed = requireText(name, NAME_REQUIRED);
  requireSection(await context.state(), id);
  await write(context, context.batch().set("section", id, "name", trimmed));
}

export async function deleteSection(context: OperationContext, id: string): Promise<void> {
  requireSection(await context.state(), id);
  await write(context, context.batch().set("section", id, "deleted", true));
}

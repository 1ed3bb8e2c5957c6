// The breaks the organisation offers, as the panel lists them.
import { z } from "../zod";
import { apiClient } from "../api/apiClient";
import { fetchWithCache } from "../api/cache";
import type { BreakItem } from "../state/atoms";
import { BREAK_ICONS } from "../timer/breakIcons";

const breaksReplySchema = z.object({
  activeBreaks: z.catch(
    z.optional(z.array(z.object({ name: z.string(), breakLength: z.number().check(z.gte(0)) }))),
    undefined,
  ),
});

export async function fetchBreakItems(userId: string): Promise<BreakItem[]> {
  const { data } = await fetchWithCache<unknown>("breaks", () => apiClient.get("/organisation/breaks/currentUser"), {
    userId,
  });
  const reply = breaksReplySchema.safeParse(data);
  if (!reply.success) throw new Error("Failed to fetch breaks.");
  return (reply.data.activeBreaks ?? []).map((b) => ({
    label: b.name,
    duration: Math.round(b.breakLength * 60),
    icon: BREAK_ICONS[b.name] ?? "",
  }));
}

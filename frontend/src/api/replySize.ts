// The bound on what the page reads of a service reply.
/**
 * The most of a reply the page reads: counted in bytes by the program, which
 * ends the transfer there, and in characters once read (never more than its
 * bytes). The service's lists are far smaller; a larger reply would hold the
 * window for as long as it took to parse and keep.
 */
export const MAX_REPLY_CHARS = 16 * 1024 * 1024;

/** A reply refused unread for its size. */
export class ReplyTooLarge extends Error {}

const megabytes = (chars: number) => `${(chars / (1024 * 1024)).toFixed(1)} MB`;

/** The refusal of a reply of `size` characters, or of one cut off at the bound when its size is not known. */
export function tooLarge(size?: number): ReplyTooLarge {
  const seen = size === undefined ? `over ${megabytes(MAX_REPLY_CHARS)}` : megabytes(size);
  return new ReplyTooLarge(`The service's reply is too large to read (${seen}; at most ${megabytes(MAX_REPLY_CHARS)} is read)`);
}

/** Refuses a reply text over the bound before it is parsed. */
export function refuseOversizedReply(data: unknown): unknown {
  if (typeof data === "string" && data.length > MAX_REPLY_CHARS) throw tooLarge(data.length);
  return data;
}

/** The size refusal behind a failed request, if that is why it failed. */
export function replyTooLarge(error: unknown): ReplyTooLarge | null {
  for (let cause = error; cause instanceof Error; cause = cause.cause) if (cause instanceof ReplyTooLarge) return cause;
  return null;
}

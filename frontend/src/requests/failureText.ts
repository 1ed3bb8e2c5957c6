// The message a refused or failed request shows on a form.
import axios from "axios";

export interface FailureTexts {
  badRequest: string;
  unauthorised: string;
  server: string;
  other: string;
  network: string;
  fallback: string;
}

export function failureText(error: unknown, texts: FailureTexts): string {
  if (axios.isAxiosError(error) && error.response) {
    const message = (error.response.data as { message?: unknown } | undefined)?.message;
    const replyMessage = typeof message === "string" && message ? message : null;
    switch (error.response.status) {
      case 400:
        return replyMessage ?? texts.badRequest;
      case 401:
        return texts.unauthorised;
      case 500:
        return texts.server;
      default:
        return replyMessage ?? texts.other;
    }
  }
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  if (text.includes("Network Error")) return texts.network;
  return text || texts.fallback;
}

import { Check, CircleAlert, Shield } from "lucide-react";
import type { ReactNode } from "react";
import { MessageBox } from "./MessageBox";
import type { GeneralMessage, StatusLine } from "./signInFlow";

/** A status line: a check when it went well, an exclamation mark otherwise. */
function StatusRow({ status, tones, children }: { status: StatusLine; tones: [string, string]; children: ReactNode }) {
  const Icon = status.success ? Check : CircleAlert;
  return (
    <div className={`flex items-center gap-2 rounded-md p-2 text-sm ${status.success ? tones[0] : tones[1]}`}>
      <Icon className="h-4 w-4" aria-hidden />
      {children}
    </div>
  );
}

interface Props {
  message: GeneralMessage | null;
  tokenStatus: StatusLine | null;
  servicesStatus: StatusLine | null;
}

/** The general message and the token and services status lines above the form. */
export function SignInStatus({ message, tokenStatus, servicesStatus }: Props) {
  return (
    <div className="mb-4 space-y-2">
      {message && <MessageBox text={message.text} category={message.category} />}
      {tokenStatus && (
        <StatusRow status={tokenStatus} tones={["bg-green-50 text-green-800", "bg-yellow-50 text-yellow-800"]}>
          <Shield className="h-4 w-4" aria-hidden />
          <span>{tokenStatus.text}</span>
        </StatusRow>
      )}
      {servicesStatus && (
        <StatusRow status={servicesStatus} tones={["bg-blue-50 text-blue-800", "bg-orange-50 text-orange-800"]}>
          <span>⚙️ {servicesStatus.text}</span>
        </StatusRow>
      )}
    </div>
  );
}
